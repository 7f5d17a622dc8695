/*
 * Turns byte counts, durations, page counts and the result lists into the texts and numbers the
 * window shows. Integers are written with to_chars and to_string, and fractions with
 * text::format_fixed. kept_sidebar_badge sends the three counts that apply each row's has_issue
 * through the tab caches, keyed on results_version and the list's length. It passes every other
 * tab to sidebar_badge, which computes afresh on each call.
 */
#include "app/status_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/text.h"

namespace app {

namespace {

constexpr std::uint64_t kMiB = 1'048'576;

// Two digits at least, zero-padded.
void append_padded(std::string& out, std::uint64_t n) {
    // 24 bytes hold the 20 digits of any 64-bit value.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    // to_chars adds no padding, so a single digit gets one leading zero (7 becomes "07"); longer
    // numbers are kept whole.
    if (r.ptr - buf < 2) out += '0';
    out.append(buf, r.ptr);
}

template <class Rows>
std::uint64_t count_issues(const Rows& rows) {
    return static_cast<std::uint64_t>(
        std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.has_issue(); }));
}

}  // namespace

std::string format_total_size(std::uint64_t bytes) {
    const double b = static_cast<double>(bytes);
    if (bytes < kMiB) return text::format_fixed(b / 1024.0, 1) + " KB";
    return text::format_fixed(b / static_cast<double>(kMiB), 2) + " MB";
}

std::string format_scan_time(double seconds) {
    // Converting a double outside the target's range is undefined: decide
    // those cases before the conversion.
    const double r = std::round(seconds);
    std::uint64_t n = 0;
    // r <= 0 also catches negative zero, such as -0.4 rounded to -0.0.
    if (std::isnan(r) || r <= 0) n = 0;
    else if (r >= 18446744073709551616.0) n = UINT64_MAX;  // 2^64
    else n = static_cast<std::uint64_t>(r);
    std::string out;
    // Example: 3725.4 rounds to 3725, giving 01, 02 and 05, so "01:02:05".
    append_padded(out, n / 3600);
    out += ':';
    append_padded(out, n % 3600 / 60);
    out += ':';
    append_padded(out, n % 60);
    return out;
}

double elapsed_seconds(std::chrono::steady_clock::time_point start,
                       std::chrono::steady_clock::time_point now) {
    const auto d = now - start;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
    // The fraction is taken from the remainder alone, so it converts separately from the whole
    // seconds.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

float scan_progress_fraction(std::uint64_t pages_done, std::uint64_t pending,
                             std::uint64_t max_pages) {
    const float done = static_cast<float>(pages_done);
    if (max_pages == kUnlimitedPages) {
        // max(..., 1) avoids dividing by zero before any page is known. Example: 30 done and 70
        // pending give 0.3. The 0.99 cap holds while pending can still grow.
        const float known = std::max(done + static_cast<float>(pending), 1.0f);
        return std::min(done / known, 0.99f);
    }
    // A zero limit divides by 1. Example: 120 done against a limit of 100 gives 1.2, capped to
    // 1.0.
    return std::min(done / std::max(static_cast<float>(max_pages), 1.0f), 1.0f);
}

std::string page_limit_label(std::uint64_t max_pages) {
    // kUnlimitedPages is the no-limit value, the same one the last kPageLimitChoices entry uses.
    if (max_pages == kUnlimitedPages) return "Unlimited";
    return std::to_string(max_pages);
}

std::string_view drawable_line(std::string_view text) {
    return text::first_chars(text, kMaxDrawnLineChars);
}

std::uint64_t meta_issue_count(const CrawlmereApp& app) { return count_issues(app.meta_rows); }

std::optional<std::uint64_t> sidebar_badge(const CrawlmereApp& app, Tab tab) {
    switch (tab) {
        case Tab::Overview:
        // These tabs show no count.
        case Tab::Sitemap: return std::nullopt;
        case Tab::BrokenLinks: return app.broken_links.size();
        case Tab::Redirects: return app.redirects.size();
        case Tab::TitleMeta: return meta_issue_count(app);
        case Tab::OnPage: return count_issues(app.onpage_rows);
        case Tab::SpeedUrls: return count_issues(app.speed_rows);
        case Tab::Images: return app.image_issues.size();
        case Tab::WordPress:
            return static_cast<std::uint64_t>(
                std::count_if(app.wp_checks.begin(), app.wp_checks.end(), [](const auto& c) {
                    return c.status == wordpress::WpCheckStatus::Warning ||
                           c.status == wordpress::WpCheckStatus::Critical;
                }));
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

std::optional<std::uint64_t> kept_sidebar_badge(CrawlmereApp& app, Tab tab) {
    const auto kept = [&](Kept<std::uint64_t>& count, const auto& rows) {
        // The key is an empty tuple, so the count is rebuilt only when results_version or the
        // list's length differs from the kept ones.
        return count.get(app.results_version, rows.size(), {}, [&] { return count_issues(rows); });
    };
    switch (tab) {
        case Tab::TitleMeta: return kept(app.tab_caches.meta_issues, app.meta_rows);
        case Tab::OnPage: return kept(app.tab_caches.onpage_issues, app.onpage_rows);
        case Tab::SpeedUrls: return kept(app.tab_caches.speed_issues, app.speed_rows);
        // The other tabs' counts are list sizes, or the Warning and Critical entries of wp_checks,
        // computed on every call.
        default: return sidebar_badge(app, tab);
    }
}

}  // namespace app
