// A real crawl of a small local WordPress site with a robots.txt (Disallow
// and Allow) and a live sitemap that lists a missing page, a redirect, a
// noindex page and a disallowed page; its events are taken into the
// application state, then the WordPress tab and the live audit view are
// drawn and exported headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/app_state.h"
#include "app/export_fixture.h"
#include "app/headless_gui.h"
#include "audit/sitemap/sitemap.h"
#include "audit/wordpress/checks.h"
#include "export/sitemap_csv.h"
#include "support/crawl_runner.h"
#include "support/test_server.h"
#include "tab_test_util.h"
#include "views/wp_sitemap_tabs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::link_page;
using testsupport::Reply;
using testsupport::TestServer;
namespace ev = crawler::event;

const std::string kWordPressHead =
    "<meta name=\"generator\" content=\"WordPress 6.4.2\">"
    "<!-- This site is optimized with the Yoast SEO plugin -->"
    "<link rel=\"stylesheet\" href=\"/wp-content/themes/shop/style.css\">";

// The crawl's events as the window takes them in (the fields these views read).
void take_in(app::CrawlmereApp& a, const testsupport::CrawlLog& log) {
    for (const auto& entry : log.entries) {
        if (!entry) continue;
        std::visit(
            [&a](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, ev::Robots>) a.robots_audit = e.robots;
                else if constexpr (std::is_same_v<E, ev::LiveSitemapUrls>) a.live_sitemap_urls = e.urls;
                else if constexpr (std::is_same_v<E, ev::Page>) a.pages.push_back(e.page);
                else if constexpr (std::is_same_v<E, ev::BrokenLink>) a.broken_links.push_back(e.link);
                else if constexpr (std::is_same_v<E, ev::Redirect>) a.redirects.push_back(e.redirect);
                else if constexpr (std::is_same_v<E, ev::Progress>) a.pages_done = e.pages_done;
                else if constexpr (std::is_same_v<E, ev::WordPressInfo>) {
                    a.wp_checks = wordpress::build_wp_audit_checks(e.signals, a.pages);
                    a.wp_signals = e.signals;
                } else if constexpr (std::is_same_v<E, ev::Finished>) {
                    a.sitemap_xml = sitemap::generate_sitemap_xml(a.pages);
                    ++a.sitemap_xml_revision;
                    a.sitemap_findings = sitemap::compute_sitemap_cross_check(
                        a.pages, a.broken_links, a.redirects, a.live_sitemap_urls, a.robots_audit);
                }
            },
            *entry);
    }
}

class WordPressScan : public app_test::HeadlessGui {
protected:
    static void SetUpTestSuite() {
        HeadlessGui::SetUpTestSuite();
        testsupport::clear_proxy_environment();
    }
    void SetUp() override {
        HeadlessGui::SetUp();
        dir_ = fs::temp_directory_path() / ("orvane_wp_scan_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void serve_site() {
        const std::string at = server.url("");
        Reply robots = Reply::html("User-agent: *\nDisallow: /private/\nAllow: /private/press\n"
                                   "Sitemap: " + at + "/sitemap.xml\n");
        robots.content_type = "text/plain";
        server.on("/robots.txt", robots);
        Reply live = Reply::html(testsupport::sitemap_doc(
            {at + "/", at + "/about", at + "/gone", at + "/old", at + "/hidden", at + "/private/page"}));
        live.content_type = "application/xml";
        server.on("/sitemap.xml", live);
        server.on("/", Reply::html(link_page("Home", {"/about", "/old", "/private/press"},
                                             kWordPressHead +
                                                 "<img src=\"/wp-content/uploads/hero.png\">")));
        server.on("/about", Reply::html(link_page("About", {"/"}, kWordPressHead)));
        server.on("/old", Reply::redirect(301, "/new"));
        server.on("/new", Reply::html(link_page("New", {"/"})));
        server.on("/hidden", Reply::html(link_page("Hidden", {}, "<meta name=\"robots\" content=\"noindex\">")));
        server.on("/private/page", Reply::html(link_page("Private", {})));
        server.on("/private/press", Reply::html(link_page("Press", {})));
        server.on("/wp-sitemap.xml", Reply::html("<urlset/>"));
        server.on("/xmlrpc.php", Reply::html("XML-RPC server accepts POST requests only.", 405));
    }

    TestServer server;
    app::CrawlmereApp app;
    app::GuiContext ctx;
    app_test::ScriptedDialog dialog;
    fs::path dir_;
};

TEST_F(WordPressScan, PillsChecksAndTheLiveAudit) {
    serve_site();
    testsupport::CrawlRequest req;
    req.url = server.url("/");
    take_in(app, testsupport::run_crawl(req));
    app.save_dialog = dialog.fn();

    // WordPress: the banner names what the pages showed, the table holds
    // every check.
    ASSERT_TRUE(app.wp_signals.has_value());
    EXPECT_EQ(views::wordpress_banner_pills(*app.wp_signals),
              (std::vector<views::PillText>{{"WordPress Detected", app::kPillBlue},
                                            {"WP v6.4.2", app::kPillNeutral},
                                            {"Plugin: Yoast SEO", app::kPillGreen}}));
    std::vector<std::pair<std::string, std::string>> checks;
    for (const auto& c : app.wp_checks) checks.emplace_back(c.check, std::string(label(c.status)));
    EXPECT_EQ(checks, (std::vector<std::pair<std::string, std::string>>{
                          {"SEO Plugin", "OK"},
                          {"Permalink Structure", "OK"},
                          {"WordPress XML Sitemap", "Info"},
                          {"Page Caching", "Warning"},
                          {"Media Library WebP", "Warning"},
                          {"XML-RPC Endpoint", "Info"},
                          {"WP Version Meta Tag", "Info"}}));
    bool table = false;
    frame([&] {
        app.render_wordpress_tab();
        const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID("wordpress_table"));
        table = t != nullptr && t->LastFrameActive == ImGui::GetFrameCount();
    });
    EXPECT_TRUE(table);
    dialog.choose((dir_ / "wp.csv").string());
    frame([&] {
        views_test::click("Export CSV");
        app.render_wordpress_tab();
    });
    frame([&] { app.render_wordpress_tab(); });
    std::string want = "Check,Status,Details,Recommendation\n";
    for (const auto& c : app.wp_checks) {
        std::string line;
        for (const std::string& cell : {c.check, std::string(label(c.status)), c.details, c.recommendation}) {
            if (!line.empty()) line += ',';
            export_::append_csv_field(line, cell);
        }
        want += line + "\n";
    }
    EXPECT_EQ(app_test::slurp_text((dir_ / "wp.csv").string()), want);

    // The live audit: robots.txt as read, and one finding of each kind the
    // live sitemap carries.
    ASSERT_TRUE(app.robots_audit.has_value());
    EXPECT_EQ(views::robots_status_pills(app.robots_audit),
              (std::vector<views::PillText>{{"robots.txt Found", app::kPillGreen},
                                            {"Sitemap Directives: 1", app::kPillBlue},
                                            {"Disallow Rules: 1", app::kPillNeutral}}));
    std::set<std::pair<std::string, sitemap::SitemapIssueKind>> found;
    for (const auto& f : app.sitemap_findings) found.emplace(f.url.substr(server.url("").size()), f.kind);
    using K = sitemap::SitemapIssueKind;
    // "/private/press" is disallowed by its folder but allowed by the longer
    // Allow line: missing from the sitemap, not blocked.
    EXPECT_EQ(found, (std::set<std::pair<std::string, K>>{{"/gone", K::BrokenInSitemap},
                                                          {"/old", K::RedirectInSitemap},
                                                          {"/hidden", K::NoindexInSitemap},
                                                          {"/private/page", K::BlockedByRobots},
                                                          {"/new", K::MissingFromSitemap},
                                                          {"/private/press", K::MissingFromSitemap}}));
    app.sitemap_view = app::SitemapView::LiveAudit;
    dialog.choose((dir_ / "live.csv").string());
    frame([&] {
        views_test::click("Export CSV");
        app.render_sitemap_tab(ctx);
    });
    frame([&] { app.render_sitemap_tab(ctx); });
    std::string live = "Issue Type,URL,Details\n";
    for (const auto& row : export_::live_crosscheck_csv_rows(app.sitemap_findings)) {
        std::string line;
        for (const std::string& cell : row) {
            if (!line.empty()) line += ',';
            export_::append_csv_field(line, cell);
        }
        live += line + "\n";
    }
    EXPECT_EQ(app_test::slurp_text((dir_ / "live.csv").string()), live);
    EXPECT_EQ(app.status_message, "Exported CSV to " + (dir_ / "live.csv").string());
}

}  // namespace
