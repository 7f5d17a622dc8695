// The numbers and texts shown about a scan: size and time in the status bar
// (also for clock values that make no sense, and under a decimal-comma
// locale), the progress fraction, the page-limit label, the sidebar counts,
// the start-page test, the crawling line and the exclusion split.

#include "app/status_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/scan.h"

namespace {

// Below 1 MiB the size is shown in KB with one decimal, for example 1536 / 1024 = "1.5 KB".
// 1048575 bytes is 1023.999 KB, which rounds to "1024.0 KB" without switching units. From 1048576
// bytes the size is shown in MB with two decimals. UINT64_MAX / 2^20 rounds up to
// 17592186044416.00.
TEST(StatusText, TotalSize) {
    struct Case {
        std::uint64_t bytes;
        const char* want;
    };
    const Case cases[] = {
        {0, "0.0 KB"},
        {1536, "1.5 KB"},
        {1'048'575, "1024.0 KB"},
        {1'048'576, "1.00 MB"},
        {5'347'737, "5.10 MB"},
        {UINT64_MAX, "17592186044416.00 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(app::format_total_size(c.bytes), c.want);
    }
}

// The seconds are rounded to a whole number and then split into hours, minutes and seconds. For
// example 59.5 → 60 → "00:01:00", and 3599.4 → 3599 → "00:59:59". Negative values and NaN show as
// zero. 1e30 and infinity are capped at UINT64_MAX seconds, which is 5124095576030431 hours and 15
// seconds.
TEST(StatusText, ScanTimeForEveryClockValue) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* want;
    };
    const Case cases[] = {
        {0, "00:00:00"},
        {0.49, "00:00:00"},
        {59.5, "00:01:00"},  // halves round away from zero
        {3599.4, "00:59:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},  // hours are not capped
        // Values no clock should give show as 0 or their true value.
        {-5, "00:00:00"},
        {-0.4, "00:00:00"},
        {std::nan(""), "00:00:00"},
        {-inf, "00:00:00"},
        {1e30, "5124095576030431:00:15"},  // the largest 64-bit count of seconds
        {inf, "5124095576030431:00:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(app::format_scan_time(c.seconds), c.want);
    }
}

// 2500 ms comes out as exactly 2.5 s. An end time before the start formats as zero, not as a
// negative time.
TEST(StatusText, ElapsedSecondsTakesTheNanoseconds) {
    const auto t0 = std::chrono::steady_clock::time_point(std::chrono::seconds(1000));
    EXPECT_DOUBLE_EQ(app::elapsed_seconds(t0, t0 + std::chrono::milliseconds(2500)), 2.5);
    EXPECT_DOUBLE_EQ(app::elapsed_seconds(t0, t0), 0.0);
    EXPECT_EQ(app::format_scan_time(app::elapsed_seconds(t0, t0 - std::chrono::seconds(3))), "00:00:00");
}

// localedef builds a de_DE locale in a temporary folder, and LOCPATH points setlocale at it. Under
// this locale, locale-aware printing would use a decimal comma, so "1.5 KB" shows that the
// formatters ignore the process locale. Afterwards the C locale is restored and the folder
// removed.
TEST(StatusText, NumbersIgnoreTheProcessLocale) {
    // No decimal-comma locale is installed by default: build one.
    const auto dir = std::filesystem::temp_directory_path() / ("orvane_locale_" + std::to_string(::getpid()));
    const std::string cmd = "mkdir -p '" + dir.string() + "' && localedef -i de_DE -f UTF-8 '" +
                            dir.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "could not build the de_DE.UTF-8 locale";
    ::setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(app::format_total_size(1536), "1.5 KB");
    EXPECT_EQ(app::format_total_size(1'572'864), "1.50 MB");
    EXPECT_EQ(app::format_scan_time(3600.4), "01:00:00");
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
}

// With a limit, the fraction is done / limit, capped at 1. A limit of 0 divides by 1, so 3 pages
// done gives a full bar. With no limit, it is done / (done + pending): 30 / 40 = 0.75. That value
// is capped at 0.99 because the end is unknown, and 0 / 0 gives 0.
TEST(StatusText, ProgressFraction) {
    const std::uint64_t all = app::kUnlimitedPages;
    struct Case {
        const char* name;
        std::uint64_t done, pending, limit;
        float want;
    };
    const Case cases[] = {
        {"limited: half, whatever is pending", 50, 500, 100, 0.5f},
        {"limited: capped at full", 150, 0, 100, 1.0f},
        {"limit 0 divides by 1", 3, 0, 0, 1.0f},
        {"unlimited: done over what is known", 30, 10, all, 0.75f},
        {"unlimited: never full", 10, 0, all, 0.99f},
        {"unlimited: nothing yet", 0, 0, all, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(app::scan_progress_fraction(c.done, c.pending, c.limit), c.want);
    }
}

TEST(StatusText, PageLimitChoicesAndLabel) {
    EXPECT_EQ(app::kPageLimitChoices.front().value, 25u);
    // The third choice is the default page limit.
    EXPECT_EQ(app::kPageLimitChoices[2].value, app::kDefaultMaxPages);
    EXPECT_EQ(app::kPageLimitChoices.back().label, "Unlimited (All)");
    EXPECT_EQ(app::kPageLimitChoices.back().value, app::kUnlimitedPages);
    EXPECT_EQ(app::page_limit_label(app::kUnlimitedPages), "Unlimited");
    EXPECT_EQ(app::page_limit_label(2500), "2500");
}

TEST(StatusText, SidebarCountsUseTheRowPredicates) {
    app::CrawlmereApp a;
    for (const app::Tab t : app::kAllTabs) {
        SCOPED_TRACE(app::label(t));
        const auto badge = app::sidebar_badge(a, t);
        // On a fresh app, every tab except Overview and Sitemap has a badge, and all start at 0.
        if (t == app::Tab::Overview || t == app::Tab::Sitemap) EXPECT_FALSE(badge.has_value());
        else EXPECT_EQ(badge, 0u);
    }

    audit::MetaAuditRow fine;
    fine.title_status = fine.desc_status = audit::LengthStatus::Ok;
    audit::MetaAuditRow duplicate = fine;
    duplicate.dup_title = true;  // a duplicate counts even with a good length
    a.meta_rows = {fine, duplicate, fine};
    // Row 0 of the on-page rows is all defaults and counts as an issue. Row 1, with a valid self
    // canonical, one H1 and a schema type, does not, so the badge is 1.
    a.onpage_rows.resize(2);  // canonical missing: an issue
    a.onpage_rows[1].canonical_status = audit::CanonicalStatus::ValidSelf;
    a.onpage_rows[1].h1_count = 1;
    a.onpage_rows[1].schema_types = {"Article"};
    a.speed_rows.resize(3);
    // Only speed row 0 has a viewport, HSTS and nosniff set, so rows 1 and 2 count and the badge
    // is 2.
    a.speed_rows[0].has_viewport = a.speed_rows[0].hsts = a.speed_rows[0].x_content_type_options = true;
    a.broken_links.resize(4);
    a.redirects.resize(5);
    a.image_issues.resize(6);
    using S = wordpress::WpCheckStatus;
    for (const S s : {S::Ok, S::Warning, S::Critical, S::Info, S::Critical}) a.wp_checks.push_back({"", s, "", ""});

    EXPECT_EQ(app::sidebar_badge(a, app::Tab::TitleMeta), 1u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::OnPage), 1u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::SpeedUrls), 2u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::BrokenLinks), 4u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::Redirects), 5u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::Images), 6u);
    EXPECT_EQ(app::sidebar_badge(a, app::Tab::WordPress), 3u);  // Warning and Critical only
}

TEST(ScanRules, StartPage) {
    struct Case {
        const char* url;
        const char* scan_url;
        bool want;
    };
    const Case cases[] = {
        {"https://example.com/", "https://example.com/", true},
        {"https://example.com", "https://example.com///", true},
        {"HTTPS://Example.COM/Blog/", "https://example.com/blog", true},
        {"http://example.com/", "https://example.com/", false},  // the scheme counts
        {"https://www.example.com/", "https://example.com/", false},
        {" https://example.com/", "https://example.com/", false},  // white space counts
        {"https://example.com/", "", false},
        {"", "", true},
        {"///", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " vs " + c.scan_url);
        EXPECT_EQ(app::is_start_page(c.url, c.scan_url), c.want);
    }
}

TEST(ScanRules, CrawlingLine) {
    // The line always says 8x parallel. An unlimited page limit is shown as "All".
    EXPECT_EQ(app::crawling_line(12, 100, 30, 11, 1, 2),
              "Crawling (8x parallel)... 12/100 | Queue: 30 | OK: 11 | Redirects: 1 | Broken: 2");
    EXPECT_EQ(app::crawling_line(0, app::kUnlimitedPages, 0, 0, 0, 0),
              "Crawling (8x parallel)... 0/All | Queue: 0 | OK: 0 | Redirects: 0 | Broken: 0");
}

// The text is split at commas, and each item is trimmed of white space, including Unicode spaces.
// Empty items are dropped. Case and quote characters are kept as they are.
TEST(ScanRules, ExclusionSplit) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V want;
    };
    const Case cases[] = {
        {"?replytocom=, /wp-json/, ?s=", {"?replytocom=", "/wp-json/", "?s="}},
        {" ?s= ,, ,/cart/ ,", {"?s=", "/cart/"}},
        {"\xC2\xA0/Tag/\xE2\x80\x83", {"/Tag/"}},  // Unicode white space trimmed, case kept
        {"", {}},
        {",,,", {}},
        {"a\"b,c'd", {"a\"b", "c'd"}},  // no quoting
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::split_exclusions(c.text), c.want);
    }
}

TEST(StatusText, DrawableLineKeepsWholeCharacters) {
    const std::string shortline = "https://example.com/%s%n##x";
    EXPECT_EQ(app::drawable_line(shortline), shortline);
    std::string long_line;
    for (int i = 0; i < 5000; ++i) long_line += "\xC3\xA9";  // é, two bytes each
    // 5000 two-byte characters are cut to kMaxDrawnLineChars characters, which is twice that many
    // bytes, so no character is split.
    EXPECT_EQ(app::drawable_line(long_line).size(), 2 * app::kMaxDrawnLineChars);
}

}  // namespace
