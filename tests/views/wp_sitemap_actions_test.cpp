// The buttons of the WordPress tab, the Sitemap tab and its live audit view,
// clicked in headless frames with a scripted save dialog: the files they
// write, the clipboard, and the status line for every outcome.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/export_fixture.h"
#include "app/headless_gui.h"
#include "audit/sitemap/sitemap.h"
#include "common/files.h"
#include "tab_test_util.h"

namespace {

namespace fs = std::filesystem;
using app_test::HeadlessGui;

constexpr const char* kNothingToExport = "Nothing to export yet \xE2\x80\x94 run a scan first.";
constexpr const char* kRunScanFirst = "Run a scan first to generate sitemap.xml.";

// Builds a page with only url, status and title set; every other field keeps its default.
crawler::CrawledPage page(std::string url, std::uint16_t status, std::string title = "") {
    crawler::CrawledPage p;
    p.url = std::move(url);
    p.status = status;
    p.title = std::move(title);
    return p;
}

class WpSitemapActions : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // The folder is named by process and test name. It is cleared first, so leftovers from an
        // earlier run cannot upset the entry count one test checks.
        dir_ = fs::temp_directory_path() /
               ("orvane_wp_sitemap_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app.url_input = "https://a.test/";
        app.save_dialog = dialog.fn();
        // "before" and "clipboard before" are markers. A test expecting a button to do nothing
        // checks that both are unchanged.
        app.status_message = "before";
        ImGui::SetClipboardText("clipboard before");
    }
    void TearDown() override {
        // The write fault hook is reset here as well, so it cannot leak into later tests if a test
        // fails before its own reset.
        common::set_write_fault_hook(nullptr);
        fs::remove_all(dir_);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    // A finished scan: pages with a query that the XML must escape, a
    // title with a comma and quotes, one page that is not healthy.
    void scan() {
        // There are two 200 pages and one 404. The second URL's & and percent-escapes test the XML
        // escaping, and the first title's comma and quotes test CSV quoting.
        app.pages = {page("https://a.test/", 200, "Home, \"sweet\" home"),
                     page("https://a.test/search?q=a&b=%C3%A9", 200, "Search"),
                     page("https://a.test/gone", 404, "Gone")};
        app.sitemap_xml = sitemap::generate_sitemap_xml(app.pages);
        ++app.sitemap_xml_revision;
    }

    // A null member pointer selects render_sitemap_tab. It takes a GuiContext, so it cannot share
    // the parameterless pointer type the other tabs use.
    void draw(void (app::CrawlmereApp::*tab)()) {
        if (tab != nullptr) (app.*tab)();
        else app.render_sitemap_tab(ctx);
    }
    // Clicks the button with this identity: queued in one frame, pressed in
    // the next. A null tab is the Sitemap tab.
    void click(const char* id, void (app::CrawlmereApp::*tab)() = nullptr) {
        frame([&] {
            views_test::click(id);
            draw(tab);
        });
        frame([&] { draw(tab); });
    }

    app::CrawlmereApp app;
    app::GuiContext ctx;
    app_test::ScriptedDialog dialog;
    fs::path dir_;
};

// ---------------------------------------------------------------------------
// Save sitemap.xml

TEST_F(WpSitemapActions, SaveWritesTheGeneratedTextByteForByte) {
    scan();
    dialog.choose(path("out.xml"));
    click("Save sitemap.xml");
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(app_test::same_request(dialog.asked[0], {"sitemap.xml", "XML Sitemap", "xml"}));
    EXPECT_EQ(export_test::slurp(path("out.xml")), app.sitemap_xml);
    // The & in the query is written as &amp; in the XML, while the percent-escapes are left as
    // they were.
    EXPECT_NE(app.sitemap_xml.find("q=a&amp;b=%C3%A9"), std::string::npos);
    EXPECT_EQ(app.status_message, "Saved sitemap.xml to " + path("out.xml"));
}

// Four failures are tried in turn: a failing write, a missing folder, no dialog at all, and a
// cancelled dialog. The file that already existed must keep its text throughout.
TEST_F(WpSitemapActions, SaveFailuresKeepTheOldFile) {
    scan();
    const std::string target = path("sitemap.xml");
    {
        std::ofstream(target) << "old sitemap";
    }
    dialog.choose(target);
    // The hook fails only the step named "write", with ENOSPC, and lets every other step pass. The
    // status line carries the system's text for that error.
    common::set_write_fault_hook([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
    click("Save sitemap.xml");
    EXPECT_EQ(app.status_message,
              "Failed saving sitemap.xml: " + common::os_error_text(ENOSPC));
    EXPECT_EQ(export_test::slurp(target), "old sitemap");
    common::set_write_fault_hook(nullptr);

    dialog.choose(path("missing-folder/sitemap.xml"));
    click("Save sitemap.xml");
    // Only the prefix is pinned; the rest is the system's error text for the missing folder.
    EXPECT_EQ(app.status_message.rfind("Failed saving sitemap.xml: ", 0), 0u) << app.status_message;

    dialog.unavailable("cannot open display :9");
    click("Save sitemap.xml");
    EXPECT_EQ(app.status_message,
              "Failed saving sitemap.xml: no file dialog available: cannot open display :9");

    app.status_message = "before";
    // A cancelled dialog leaves the status line as it was and writes nothing.
    dialog.cancel();
    click("Save sitemap.xml");
    EXPECT_EQ(app.status_message, "before");
    EXPECT_EQ(export_test::slurp(target), "old sitemap");
    // Exactly one entry remains in the folder, the old sitemap. The failed attempts left no other
    // file, and the missing folder was never created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------------------
// Copy XML, and both with no sitemap yet

TEST_F(WpSitemapActions, CopyPutsTheWholeTextOnTheClipboard) {
    scan();
    click("Copy XML");
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), app.sitemap_xml);
    EXPECT_EQ(app.status_message, "Copied sitemap.xml to clipboard.");
}

TEST_F(WpSitemapActions, SaveAndCopyBeforeAnyScan) {
    dialog.choose(path("never.xml"));
    click("Save sitemap.xml");
    EXPECT_EQ(app.status_message, kRunScanFirst);
    // With no sitemap, Save stops before opening the dialog, and Copy leaves the clipboard
    // untouched.
    EXPECT_TRUE(dialog.asked.empty());
    app.status_message = "before";
    click("Copy XML");
    EXPECT_EQ(app.status_message, kRunScanFirst);
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), "clipboard before");
}

// ---------------------------------------------------------------------------
// The two CSV exports

TEST_F(WpSitemapActions, ExportUrlsCsvHoldsTheHealthyPages) {
    scan();
    dialog.choose(path("urls.csv"));
    click("Export URLs CSV");
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(app_test::same_request(dialog.asked[0], {"sitemap-urls.csv", "CSV File", "csv"}));
    // Only the two 200 pages are listed. The title with a comma and quotes is wrapped in quotes
    // with its quotes doubled, while the URL's & and % need no quoting in CSV.
    EXPECT_EQ(export_test::slurp(path("urls.csv")),
              "URL,HTTP Status,Title\n"
              "https://a.test/,200,\"Home, \"\"sweet\"\" home\"\n"
              "https://a.test/search?q=a&b=%C3%A9,200,Search\n");
}

// No healthy page: the XML is a URL set without entries, which Save and Copy
// still take; the URL list has nothing to export.
TEST_F(WpSitemapActions, NoHealthyPage) {
    // With only a 404 page, the generator still returns a URL set, just with no entries.
    app.pages = {page("https://a.test/gone", 404)};
    app.sitemap_xml = sitemap::generate_sitemap_xml(app.pages);
    ++app.sitemap_xml_revision;
    click("Export URLs CSV");
    EXPECT_EQ(app.status_message, kNothingToExport);
    EXPECT_TRUE(dialog.asked.empty());
    click("Copy XML");
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), app.sitemap_xml);
    dialog.choose(path("empty-set.xml"));
    click("Save sitemap.xml");
    EXPECT_EQ(export_test::slurp(path("empty-set.xml")), app.sitemap_xml);
}

TEST_F(WpSitemapActions, LiveCrossCheckCsvFromTheRobotsCard) {
    app.sitemap_view = app::SitemapView::LiveAudit;
    app.robots_audit = crawler::RobotsAudit{};
    app.robots_audit->found = true;
    app.live_sitemap_urls = {"https://a.test/old"};
    // Before the crawl finished there are no findings and no button.
    dialog.choose(path("live.csv"));
    click("Export CSV");
    // With no findings, the button is not drawn. The queued click hits nothing, so neither the
    // dialog nor the status line changes.
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(app.status_message, "before");

    // This long URL checks that the export writes it whole.
    const std::string long_url = "https://a.test/" + std::string(70, 'l');
    app.sitemap_findings = {
        {long_url, "Listed in the live sitemap, but answers HTTP 404",
         sitemap::SitemapIssueKind::BrokenInSitemap},
        {"https://a.test/old", "Redirects to \"https://a.test/new\", update the entry",
         sitemap::SitemapIssueKind::RedirectInSitemap}};
    click("Export CSV");
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(
        app_test::same_request(dialog.asked[0], {"live-sitemap-crosscheck.csv", "CSV File", "csv"}));
    // Each issue kind becomes a display name in the first column. Details holding a comma or
    // quotes are quoted, with inner quotes doubled.
    EXPECT_EQ(export_test::slurp(path("live.csv")),
              "Issue Type,URL,Details\n"
              "Broken in Live Sitemap," + long_url +
                  ",\"Listed in the live sitemap, but answers HTTP 404\"\n"
                  "Redirect in Live Sitemap,https://a.test/old,"
                  "\"Redirects to \"\"https://a.test/new\"\", update the entry\"\n");
}

// ---------------------------------------------------------------------------
// WordPress

TEST_F(WpSitemapActions, WordPressExportsTakeTheWholeList) {
    // This member pointer makes click draw the WordPress tab in both of its frames.
    const auto tab = &app::CrawlmereApp::render_wordpress_tab;
    crawler::WordPressSiteSignals signals;
    signals.is_wordpress = true;
    app.wp_signals = signals;
    app.wp_checks = {
        {"SEO Plugin", wordpress::WpCheckStatus::Ok, "Yoast SEO", "Keep it updated"},
        {"XML-RPC", wordpress::WpCheckStatus::Critical, "Reachable, 405", "Block xmlrpc.php"}};
    dialog.choose(path("wp.csv"));
    click("Export CSV", tab);
    EXPECT_EQ(export_test::slurp(path("wp.csv")),
              "Check,Status,Details,Recommendation\n"
              "SEO Plugin,OK,Yoast SEO,Keep it updated\n"
              "XML-RPC,Critical,\"Reachable, 405\",Block xmlrpc.php\n");
    dialog.choose(path("wp.pdf"));
    click("Export PDF", tab);
    // Both exports asked the dialog, with the PDF request second.
    ASSERT_EQ(dialog.asked.size(), 2u);
    EXPECT_TRUE(app_test::same_request(dialog.asked[1], {"wordpress-seo-audit.pdf", "PDF Document", "pdf"}));
    // The PDF is checked through its extracted text. The critical check's line joins its status in
    // brackets, the check name, its details and its fix.
    const std::string text = app_test::pdf_text(path("wp.pdf"));
    EXPECT_NE(text.find("WordPress SEO Health Audit Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Checks Evaluated: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("[Critical] XML-RPC \xE2\x80\x94 Reachable, 405 | Fix: Block xmlrpc.php"),
              std::string::npos)
        << text;
}

// First with no signals at all, then with signals of a site that is not WordPress, both exports
// stop at the nothing-to-export message and the dialog is never asked.
TEST_F(WpSitemapActions, WordPressExportsWithNoChecks) {
    const auto tab = &app::CrawlmereApp::render_wordpress_tab;
    dialog.choose(path("never"));
    for (const char* button : {"Export CSV", "Export PDF"}) {
        SCOPED_TRACE(button);
        app.status_message = "before";
        click(button, tab);
        EXPECT_EQ(app.status_message, kNothingToExport);
    }
    app.wp_signals = crawler::WordPressSiteSignals{};  // a site that is not WordPress
    app.status_message = "before";
    click("Export PDF", tab);
    EXPECT_EQ(app.status_message, kNothingToExport);
    EXPECT_TRUE(dialog.asked.empty());
}

}  // namespace
