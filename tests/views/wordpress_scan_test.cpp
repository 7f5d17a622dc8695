// A real crawl of a small local WordPress site with a robots.txt (Disallow
// and Allow) and a live sitemap that lists a missing page, a redirect, a
// noindex page and a disallowed page, started and taken in as the window
// does; then the WordPress tab and the live audit view are drawn and
// exported headless.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "app/app_state.h"
#include "app/export_fixture.h"
#include "app/headless_gui.h"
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

// This head markup is shared by the home and about pages. The test expects the version pill to
// come from the generator meta and the plugin pill from the HTML comment.
const std::string kWordPressHead =
    "<meta name=\"generator\" content=\"WordPress 6.4.2\">"
    "<!-- This site is optimized with the Yoast SEO plugin -->"
    "<link rel=\"stylesheet\" href=\"/wp-content/themes/shop/style.css\">";

// A scan as the window runs it: scan start, then the intake of one frame
// after another until the crawl's final event; returns once the crawl
// thread has ended.
void scan(app::CrawlmereApp& a, const std::string& url) {
    using namespace std::chrono_literals;
    // This context exists only for start_scan. The fixture's own ctx is the one used for drawing.
    app::GuiContext ctx;
    a.url_input = url;
    // After start_scan, crawl results reach the app only through drain_crawl_events. This loop
    // stands in for the window's intake, one frame at a time.
    a.start_scan(ctx);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Draining continues until the scan flag is cleared and the crawl thread has ended, so no
    // thread is still writing to the app when scan returns. The 60 s deadline keeps a hung crawl
    // from blocking the suite.
    while ((a.is_scanning || !a.crawl_thread_done()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        a.drain_crawl_events();
    }
    // If the deadline passed mid-scan, the test stops here rather than checking results that were
    // only partly filled.
    ASSERT_FALSE(a.is_scanning) << "the scan did not end";
}

class WordPressScan : public app_test::HeadlessGui {
protected:
    static void SetUpTestSuite() {
        HeadlessGui::SetUpTestSuite();
        testsupport::clear_proxy_environment();
    }
    void SetUp() override {
        HeadlessGui::SetUp();
        // The folder is named by process id, so separate test processes do not share it.
        dir_ = fs::temp_directory_path() / ("orvane_wp_scan_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "home");
        // Scan start records the URL among the recent ones: in a HOME of the test.
        if (const char* home = std::getenv("HOME")) home_ = home;
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        ::unsetenv("LOCALAPPDATA");
    }
    // HOME is restored only when one was set before the test. The temporary folder, with the
    // test's recent-URL file, is then removed.
    void TearDown() override {
        if (home_) ::setenv("HOME", home_->c_str(), 1);
        fs::remove_all(dir_);
    }

    // robots.txt disallows /private/ but allows /private/press. The live sitemap lists six URLs:
    // /gone has no handler, /old redirects, /hidden is noindex and /private/page is disallowed.
    // The home page links /about, /old and /private/press, so /new (reached through the redirect)
    // and /private/press are crawled without being listed.
    void serve_site() {
        const std::string at = server.url("");
        // A plain-text body is built with Reply::html, and its content type is overridden just
        // below. The Sitemap line points at the server's own base URL, which gives exactly one
        // sitemap directive.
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
        // The standard WordPress sitemap path returns an empty URL set, and xmlrpc.php answers
        // 405. The checks table expects Info for both.
        server.on("/wp-sitemap.xml", Reply::html("<urlset/>"));
        server.on("/xmlrpc.php", Reply::html("XML-RPC server accepts POST requests only.", 405));
    }

    TestServer server;
    app::CrawlmereApp app;
    app::GuiContext ctx;
    app_test::ScriptedDialog dialog;
    fs::path dir_;
    std::optional<std::string> home_;
};

TEST_F(WordPressScan, PillsChecksAndTheLiveAudit) {
    serve_site();
    scan(app, server.url("/"));
    app.save_dialog = dialog.fn();

    // WordPress: the banner names what the pages showed, the table holds
    // every check.
    ASSERT_TRUE(app.wp_signals.has_value());
    EXPECT_EQ(views::wordpress_banner_pills(*app.wp_signals),
              (std::vector<views::PillText>{{"WordPress Detected", app::kPillBlue},
                                            {"WP v6.4.2", app::kPillNeutral},
                                            {"Plugin: Yoast SEO", app::kPillGreen}}));
    std::vector<std::pair<std::string, std::string>> checks;
    // Checks are compared in order as name and status-label pairs. Details and recommendations are
    // covered by the CSV comparison below.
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
        // This is the same drawn-this-frame test that views_test::table_rows uses. The table must
        // exist and must have been active in this very frame.
        const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID("wordpress_table"));
        table = t != nullptr && t->LastFrameActive == ImGui::GetFrameCount();
    });
    EXPECT_TRUE(table);
    dialog.choose((dir_ / "wp.csv").string());
    // The click is queued in this frame and lands in the next, so a second frame is drawn before
    // the file is read.
    frame([&] {
        views_test::click("Export CSV");
        app.render_wordpress_tab();
    });
    frame([&] { app.render_wordpress_tab(); });
    // The expected CSV is rebuilt from the app's own checks with the same field quoting. The test
    // therefore pins the header, column order and row order, not the wording of each detail.
    std::string want = "Check,Status,Details,Recommendation\n";
    for (const auto& c : app.wp_checks) {
        std::string line;
        for (const std::string& cell : {c.check, std::string(label(c.status)), c.details, c.recommendation}) {
            if (!line.empty()) line += ',';
            export_::append_csv_field(line, cell);
        }
        want += line + "\n";
    }
    EXPECT_EQ(export_test::slurp((dir_ / "wp.csv").string()), want);

    // The live audit: robots.txt as read, and one finding of each kind the
    // live sitemap carries.
    ASSERT_TRUE(app.robots_audit.has_value());
    EXPECT_EQ(views::robots_status_pills(app.robots_audit),
              (std::vector<views::PillText>{{"robots.txt Found", app::kPillGreen},
                                            {"Sitemap Directives: 1", app::kPillBlue},
                                            {"Disallow Rules: 1", app::kPillNeutral}}));
    std::set<std::pair<std::string, sitemap::SitemapIssueKind>> found;
    // Each URL is cut to its path by removing the server's base, so the expected set does not
    // depend on the port.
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
    // The export button is drawn in the live audit view, so that view is selected before the
    // click.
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
    EXPECT_EQ(export_test::slurp((dir_ / "live.csv").string()), live);
    EXPECT_EQ(app.status_message, "Exported CSV to " + (dir_ / "live.csv").string());
}

}  // namespace
