// The rules of the WordPress tab, the Sitemap tab and the live robots.txt and
// sitemap audit view: which card each shows, their pill texts and colours,
// the count line and the report lines.
#include "views/wp_sitemap_tabs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>


namespace {

using views::PillText;
using Pills = std::vector<PillText>;

// Folds an absent card into the one text "(none)", so each test compares a single string whether
// or not a card is chosen.
std::string title_of(const std::optional<views::EmptyState>& e) { return e ? e->title : "(none)"; }

// ---------------------------------------------------------------------------
// WordPress

TEST(WordPressTab, CardOrChecksFollowTheSignals) {
    crawler::WordPressSiteSignals wp;
    wp.is_wordpress = true;
    // A default-constructed signals record is expected to read as a crawl that found no WordPress,
    // which differs from having no signals at all.
    crawler::WordPressSiteSignals other;
    EXPECT_EQ(title_of(views::wordpress_empty_state(std::nullopt)), "No WordPress Audit Yet");
    EXPECT_EQ(title_of(views::wordpress_empty_state(other)), "Not a WordPress Site");
    // With is_wordpress set, no card is returned, and the tab is expected to draw its checks
    // instead.
    EXPECT_EQ(title_of(views::wordpress_empty_state(wp)), "(none)");
}

TEST(WordPressTab, BannerPills) {
    crawler::WordPressSiteSignals s;
    s.is_wordpress = true;
    // The blue detection pill always comes first; the version and plugin pills appear only when
    // those fields are set.
    EXPECT_EQ(views::wordpress_banner_pills(s), (Pills{{"WordPress Detected", app::kPillBlue}}));
    s.wp_version = "6.4.2";
    s.seo_plugin = "Rank Math";
    EXPECT_EQ(views::wordpress_banner_pills(s),
              (Pills{{"WordPress Detected", app::kPillBlue},
                     {"WP v6.4.2", app::kPillNeutral},
                     {"Plugin: Rank Math", app::kPillGreen}}));
    // Clearing only the version drops only its pill, and the plugin pill moves up to second place.
    s.wp_version.reset();
    EXPECT_EQ(views::wordpress_banner_pills(s),
              (Pills{{"WordPress Detected", app::kPillBlue}, {"Plugin: Rank Math", app::kPillGreen}}));
}

// Each of the four statuses gets its own word and colour, and the CSV and PDF reuse the same
// words.
TEST(WordPressTab, StatusPills) {
    using S = wordpress::WpCheckStatus;
    EXPECT_EQ(views::wp_status_pill(S::Ok), (PillText{"OK", app::kPillGreen}));
    EXPECT_EQ(views::wp_status_pill(S::Warning), (PillText{"Warning", app::kPillAmber}));
    EXPECT_EQ(views::wp_status_pill(S::Critical), (PillText{"Critical", app::kPillRed}));
    EXPECT_EQ(views::wp_status_pill(S::Info), (PillText{"Info", app::kPillBlue}));
}

TEST(WordPressTab, ReportOfEveryCheck) {
    const std::vector<wordpress::WpCheckItem> checks = {
        {"SEO Plugin", wordpress::WpCheckStatus::Ok, "Yoast SEO detected", "Keep it updated"},
        {"XML-RPC", wordpress::WpCheckStatus::Critical, "xmlrpc.php answers", "Disable, or block"}};
    // The report holds one summary line with the check count and a single section with one line
    // per check, in input order, formatted as bracketed status, name, separator, details, then the
    // fix.
    const views::PdfReport r = views::wordpress_pdf(checks);
    EXPECT_EQ(r.file_name, "wordpress-seo-audit.pdf");
    EXPECT_EQ(r.title, "WordPress SEO Health Audit Report");
    EXPECT_EQ(r.summary_lines, std::vector<std::string>{"Checks Evaluated: 2"});
    ASSERT_EQ(r.sections.size(), 1u);
    EXPECT_EQ(r.sections[0].heading, "WordPress Checks");
    EXPECT_EQ(r.sections[0].lines,
              (std::vector<std::string>{
                  "[OK] SEO Plugin \xE2\x80\x94 Yoast SEO detected | Fix: Keep it updated",
                  "[Critical] XML-RPC \xE2\x80\x94 xmlrpc.php answers | Fix: Disable, or block"}));
    const views::CsvTable t = views::wordpress_csv(checks);
    EXPECT_EQ(t.file_name, "wordpress-seo-audit.csv");
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Check", "Status", "Details", "Recommendation"}));
    // CSV rows keep the input order, so rows[1] is the second check; its status is the bare word,
    // without the brackets the PDF lines use.
    EXPECT_EQ(t.rows[1], (export_::CsvRow{"XML-RPC", "Critical", "xmlrpc.php answers",
                                          "Disable, or block"}));
}

// ---------------------------------------------------------------------------
// Sitemap tab

crawler::CrawledPage page(std::string url, std::uint16_t status, bool noindex = false) {
    // Builds a page with only the three fields that count_healthy_pages is expected to read.
    crawler::CrawledPage p;
    p.url = std::move(url);
    p.status = status;
    p.noindex = noindex;
    return p;
}

TEST(SitemapTab, HealthyPagesCountedWithRepeats) {
    const std::vector<crawler::CrawledPage> pages = {
        page("https://a.test/", 200),
        page("https://a.test/edge", 299),
        page("https://a.test/moved", 300),
        page("https://a.test/hidden", 200, true),
        page("https://a.test/gone", 404),
        page("https://a.test/", 200),  // the same URL twice counts twice
        page("https://a.test/low", 199),
    };
    // Only a status from 200 to 299 without noindex counts, and a repeated URL is not removed: "/"
    // (200), "/edge" (299) and the second "/" (200) give 3. Status 199 and 300 fall just outside
    // the range.
    EXPECT_EQ(views::count_healthy_pages(pages), 3u);
    EXPECT_EQ(views::count_healthy_pages({}), 0u);
}

TEST(SitemapTab, CountLineAndEmptyText) {
    EXPECT_EQ(views::sitemap_count_line(0, 0),
              "Includes 0 healthy (200 OK, indexable) URLs. Live sitemap URLs found: 0.");
    EXPECT_EQ(views::sitemap_count_line(40, 12),
              "Includes 40 healthy (200 OK, indexable) URLs. Live sitemap URLs found: 12.");
    // An empty XML text selects the "not generated" card, and any non-empty text, even a fragment,
    // hides it.
    EXPECT_EQ(title_of(views::generated_view_empty_state("")), "No Sitemap Generated Yet");
    EXPECT_EQ(title_of(views::generated_view_empty_state("<?xml")), "(none)");
}

// ---------------------------------------------------------------------------
// Live robots.txt and sitemap audit

TEST(LiveAuditView, WholeViewCardUntilRobotsOrPages) {
    const std::string card = "No Live Robots / Sitemap Data Yet";
    // The card covers the whole view only when there is no robots audit and the page count is
    // zero.
    EXPECT_EQ(title_of(views::live_view_empty_state(std::nullopt, 0)), card);
    EXPECT_EQ(title_of(views::live_view_empty_state(std::nullopt, 1)), "(none)");
    // Any robots audit hides the card, even a default one that was not found.
    EXPECT_EQ(title_of(views::live_view_empty_state(crawler::RobotsAudit{}, 0)), "(none)");
}

TEST(LiveAuditView, RobotsStatusPills) {
    // Fills the sitemap and rule lists with repeated dummy entries, because only their counts
    // reach the pills.
    const auto robots = [](bool found, bool all, bool directive, std::size_t sitemaps,
                           std::size_t rules) {
        crawler::RobotsAudit r;
        r.found = found;
        r.disallow_all = all;
        r.has_sitemap_directive = directive;
        r.sitemaps.assign(sitemaps, "https://a.test/sitemap.xml");
        r.disallow_rules.assign(rules, "/private/");
        return std::optional<crawler::RobotsAudit>(r);
    };
    const PillText not_found{"robots.txt Not Found (404)", app::kPillAmber};
    const PillText found{"robots.txt Found", app::kPillGreen};
    struct Case {
        const char* name;
        std::optional<crawler::RobotsAudit> robots;
        Pills want;
    };
    // The expected pill order is the found pill, then the Disallow-all warning, then the sitemap
    // pill, then the rule count. A missing audit and a not-found audit each give the single amber
    // pill.
    const Case cases[] = {
        {"no robots event", std::nullopt, {not_found}},
        {"not found", robots(false, false, false, 0, 0), {not_found}},
        {"found, no sitemap line, no rule",
         robots(true, false, false, 0, 0),
         {found, {"No Sitemap: directive", app::kPillAmber}, {"Disallow Rules: 0", app::kPillNeutral}}},
        {"disallow all",
         robots(true, true, true, 2, 1),
         {found,
          {"WARNING: Disallow: /", app::kPillRed},
          {"Sitemap Directives: 2", app::kPillBlue},
          {"Disallow Rules: 1", app::kPillNeutral}}},
        {"an empty sitemap line still counts as a directive",
         robots(true, false, true, 0, 3),
         {found, {"Sitemap Directives: 0", app::kPillBlue}, {"Disallow Rules: 3", app::kPillNeutral}}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the gtest output, since all cases share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::robots_status_pills(c.robots), c.want);
    }
}

TEST(LiveAuditView, RobotsTextOnlyWhenFoundAndNotBlank) {
    crawler::RobotsAudit r;
    r.found = true;
    r.content = "User-agent: *\nDisallow: /x\n";
    EXPECT_TRUE(views::shows_robots_text(r));
    // Blank content, including non-ASCII white space, hides the text view even when the file was
    // found.
    r.content = " \r\n\t\xE2\x80\x83\n";  // white space only, an em space among it
    EXPECT_FALSE(views::shows_robots_text(r));
    r.content = "User-agent: *";
    r.found = false;
    // Non-blank content is still hidden when found is false, so both conditions are needed.
    EXPECT_FALSE(views::shows_robots_text(r));
    EXPECT_FALSE(views::shows_robots_text(std::nullopt));
}

TEST(LiveAuditView, FindingsCardsAndPills) {
    // The first argument is the number of findings and the second the number of live sitemap URLs.
    // With no findings, the second argument decides between the "matches" card and the "not found"
    // card.
    EXPECT_EQ(title_of(views::findings_empty_state(0, 3)), "Live Sitemap Matches Crawl!");
    EXPECT_EQ(title_of(views::findings_empty_state(0, 0)), "No Live Sitemap Found");
    // One finding is enough to suppress every card, whatever the live URL count.
    EXPECT_EQ(title_of(views::findings_empty_state(1, 0)), "(none)");

    using K = sitemap::SitemapIssueKind;
    // Colours follow severity: broken and robots-blocked URLs are red, redirects and noindex are
    // amber, and a missing URL is blue.
    EXPECT_EQ(views::finding_pill(K::MissingFromSitemap),
              (PillText{"Missing from Live Sitemap", app::kPillBlue}));
    EXPECT_EQ(views::finding_pill(K::BrokenInSitemap),
              (PillText{"Broken in Live Sitemap", app::kPillRed}));
    EXPECT_EQ(views::finding_pill(K::RedirectInSitemap),
              (PillText{"Redirect in Live Sitemap", app::kPillAmber}));
    EXPECT_EQ(views::finding_pill(K::NoindexInSitemap),
              (PillText{"Noindex in Live Sitemap", app::kPillAmber}));
    EXPECT_EQ(views::finding_pill(K::BlockedByRobots),
              (PillText{"Blocked by robots.txt", app::kPillRed}));
}

}  // namespace
