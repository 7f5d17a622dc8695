// The rows, counters and preview row the result tabs keep between frames,
// and the sidebar's issue counts, against a fresh computation after every
// frame of scripted scans: every
// kind of crawl event, filter changes, query edits and new scans, each under
// several settings of every tab's filters and search. A change that did not
// move the results version shows here as kept rows that differ from fresh
// ones.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "app/scan_fixture.h"
#include "app/status_text.h"
#include "app/theme.h"
#include "views/page_tabs.h"
#include "views/row_filter.h"
#include "views/serp_preview.h"
#include "views/site_tabs.h"

namespace {

namespace ev = crawler::event;
using Rows = std::vector<std::size_t>;

constexpr const char* kSite = "https://example.com/";

std::string at(const std::string& path) { return kSite + path; }

// A page with no issue in any tab; the script spoils what it needs.
crawler::CrawledPage clean_page(const std::string& path, std::uint64_t hash) {
    crawler::CrawledPage p;
    p.url = at(path);
    p.title = "A clear page title for " + path + " here";
    p.meta_description = "A description long enough for the rule, with more than eight words "
                         "about the page " + path + ".";
    p.og_title = p.title;
    p.og_description = p.meta_description;
    p.og_image = at("og/" + path + ".png");
    p.canonical = p.url;
    p.schema_types = {"WebPage"};
    p.h1_count = 1;
    p.word_count = 600;
    p.content_hash = hash;
    p.has_viewport = p.hsts = p.x_content_type_options = true;
    p.response_ms = 120;
    p.size = 4096;
    p.internal_links = 4;
    p.inlinks = 2;
    p.depth = 1;
    p.status = 200;
    return p;
}

// Every setting of the six tabs, drawn from one number; searches are fields
// of the URLs, titles and statuses the script sends.
const char* const kQueries[] = {"", "page", " C-PAGE ", "example.com/b", "404", "no such text"};

void apply_settings(app::CrawlmereApp& a, std::size_t p) {
    a.meta_filter = app::kAllMetaFilters[p % app::kAllMetaFilters.size()];
    a.broken_filter = app::kAllBrokenLinkFilters[p % 2];
    a.redirect_filter = app::kAllRedirectFilters[p % 3];
    a.image_filter = app::kAllImageIssueFilters[p % 4];
    a.image_format_filter = std::string(views::kImageFormatPills[p % views::kImageFormatPills.size()]);
    a.onpage_issues_only = p % 2 == 0;
    a.speed_issues_only = p % 3 != 0;
    constexpr std::size_t n = std::size(kQueries);
    a.meta_search = kQueries[p % n];
    a.broken_search = kQueries[(p + 1) % n];
    a.redirect_search = kQueries[(p + 2) % n];
    a.image_search = kQueries[(p + 3) % n];
    a.onpage_search = kQueries[(p + 4) % n];
    a.speed_search = kQueries[(p + 5) % n];
}

class TabRows;

struct Step {
    const char* name;
    std::function<void(TabRows&)> act;
};

class TabRows : public app_test::ScanFixture {
protected:
    static std::vector<Step> script(std::size_t settings);

    static void SetUpTestSuite() {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 800);
        io.DeltaTime = 1.0f / 60.0f;
        app::load_fonts(io);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        app::apply_style(ImGui::GetStyle());
    }
    static void TearDownTestSuite() { ImGui::DestroyContext(ctx_); }

    // One frame of the window for each result tab: the intake, the sidebar
    // and the tab.
    void frames() {
        app.drain_crawl_events();
        for (const auto tab : {&app::CrawlmereApp::render_broken_links_tab,
                               &app::CrawlmereApp::render_redirects_tab,
                               &app::CrawlmereApp::render_images_tab,
                               &app::CrawlmereApp::render_meta_tab,
                               &app::CrawlmereApp::render_onpage_tab,
                               &app::CrawlmereApp::render_speed_urls_tab}) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("tabs", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            app.render_sidebar();
            (app.*tab)();
            ImGui::End();
            ImGui::Render();
        }
    }

    // What the frames kept equals what the pure functions give now.
    void expect_kept_is_fresh() {
        using namespace views;
        const app::TabCaches& c = app.tab_caches;
        ASSERT_NE(c.broken_links.kept(), nullptr);
        EXPECT_EQ(*c.broken_links.kept(),
                  filter_broken_links(app.broken_links, app.broken_filter,
                                      make_query(app.broken_search)));
        ASSERT_NE(c.redirects.kept(), nullptr);
        EXPECT_EQ(*c.redirects.kept(), filter_redirects(app.redirects, app.redirect_filter,
                                                        make_query(app.redirect_search)));
        ASSERT_NE(c.redirect_counts.kept(), nullptr);
        EXPECT_EQ(*c.redirect_counts.kept(), count_redirects(app.redirects));
        ASSERT_NE(c.image_issues.kept(), nullptr);
        EXPECT_EQ(*c.image_issues.kept(),
                  filter_image_issues(app.image_issues, app.image_filter, app.image_format_filter,
                                      make_query(app.image_search)));
        ASSERT_NE(c.meta_rows.kept(), nullptr);
        EXPECT_EQ(*c.meta_rows.kept(),
                  filter_meta_rows(app.meta_rows, app.meta_filter, make_query(app.meta_search)));
        ASSERT_NE(c.meta_counts.kept(), nullptr);
        EXPECT_EQ(*c.meta_counts.kept(), count_meta_rows(app.meta_rows));
        ASSERT_NE(c.onpage_rows.kept(), nullptr);
        EXPECT_EQ(*c.onpage_rows.kept(),
                  filter_onpage_rows(app.onpage_rows, app.onpage_issues_only,
                                     make_query(app.onpage_search)));
        ASSERT_NE(c.speed_rows.kept(), nullptr);
        EXPECT_EQ(*c.speed_rows.kept(), filter_speed_rows(app.speed_rows, app.speed_issues_only,
                                                          make_query(app.speed_search)));
        for (const auto& [kept, tab] : {std::pair{&c.meta_issues, app::Tab::TitleMeta},
                                        std::pair{&c.onpage_issues, app::Tab::OnPage},
                                        std::pair{&c.speed_issues, app::Tab::SpeedUrls}}) {
            ASSERT_NE(kept->kept(), nullptr);
            EXPECT_EQ(*kept->kept(), app::sidebar_badge(app, tab));
        }
        // The preview is looked up only by a tab that lists rows.
        if (!c.meta_rows.kept()->empty() || !c.onpage_rows.kept()->empty()) {
            ASSERT_NE(c.preview_row.kept(), nullptr);
            const audit::MetaAuditRow* want = find_preview_row(app.meta_rows, app.preview_url);
            const std::optional<std::size_t>& kept = *c.preview_row.kept();
            EXPECT_EQ(kept.has_value(), want != nullptr);
            if (kept && want) {
                EXPECT_EQ(&app.meta_rows[*kept], want);
            }
        }
    }

private:
    static inline ImGuiContext* ctx_ = nullptr;
};

// Scan 1 brings every kind of event and a flag that changes on rows already
// shown at each stage: a later duplicate title, inlink counts that leave a
// page orphaned, and at the end a canonical pointing at a redirect and
// duplicate content. Scan 2 starts in a frame that brings as many rows as
// scan 1 left, so only the version tells the lists apart.
std::vector<Step> TabRows::script(std::size_t settings) {
    const auto send = [](std::vector<crawler::CrawlEvent> events) {
        return [events](TabRows& t) {
            for (const auto& e : events) t.send(crawler::CrawlEvent(e));
        };
    };
    crawler::CrawledPage home = clean_page("", 1);
    home.url = kSite;
    home.images = {{at("img/a.png"), "", true}, {at("img/b.webp"), "B", false}};
    crawler::CrawledPage b = clean_page("b-page", 2);
    b.title = "Shop";
    b.meta_description.clear();
    b.og_image.clear();
    b.h1_count = 2;
    b.images = {{at("img/c.jpg"), "C", true}, {at("img/d.gif"), "", false}};
    crawler::CrawledPage c = clean_page("c-page", 3);
    c.title = home.title;  // flags the home page's title too
    c.images = {{at("img/e.jpeg"), "", true}};
    crawler::CrawledPage d = clean_page("d-page", 3);  // c-page's content
    crawler::CrawledPage e = clean_page("moved-page", 5);

    std::vector<crawler::CrawlEvent> scan2;
    for (int i = 0; i < 5; ++i) {
        crawler::CrawledPage p = clean_page("page-" + std::to_string(i), 10 + i);
        p.depth = static_cast<std::uint64_t>(i + 1);
        p.images = {{at("img/n" + std::to_string(i) + ".png"), "", i % 2 == 0}};
        scan2.push_back(ev::Page{p});
    }

    ev::InlinkCounts inlinks;
    inlinks.counts = {{kSite, 0}, {b.url, 1}, {c.url, 0}, {d.url, 3}};

    return {
        {"new scan", [](TabRows& t) { t.start(kSite); }},
        {"preview of a page not yet crawled", [](TabRows& t) { t.app.preview_url = at("c-page"); }},
        {"robots, live sitemap, progress",
         send({ev::Robots{{"User-agent: *", {}, {}, true, false, false, {}}},
               ev::LiveSitemapUrls{{at("b-page"), at("gone")}},
               ev::Progress{kSite, 0, 3, 0, 0, 0}})},
        {"first page", send({ev::Page{home}, ev::Progress{"", 1, 2, 1, 0, 0}})},
        {"a page with issues", send({ev::Page{b}})},
        {"broken links", send({ev::BrokenLink{{at("missing"), "HTTP 404", kSite}},
                               ev::BrokenLink{{at("slow"), "Timeout", at("b-page")}}})},
        {"redirects", send({ev::Redirect{{at("old"), at("b-page"), kSite, "301", 1, false}},
                            ev::Redirect{{at("moved-page"), at("c-page"), kSite, "301 -> 302", 2,
                                          false}},
                            ev::Redirect{{at("loop"), at("loop"), at("b-page"), "302 -> 302", 2,
                                          true}}})},
        {"a twin title", send({ev::Page{c}})},
        {"query edits", [settings](TabRows& t) {
             app::CrawlmereApp next;
             apply_settings(next, settings + 1);
             t.app.meta_search = next.meta_search;
             t.app.broken_search = next.broken_search;
             t.app.redirect_search = next.redirect_search;
             t.app.image_search = next.image_search;
             t.app.onpage_search = t.app.onpage_search + "-";
             t.app.speed_search = " " + next.speed_search;
         }},
        {"twin content and a canonical at a redirect", send({ev::Page{d}, ev::Page{e}})},
        {"filter changes", [settings](TabRows& t) {
             const std::string meta = t.app.meta_search;
             apply_settings(t.app, settings + 3);
             t.app.meta_search = meta;  // the filters alone
             t.app.broken_search = t.app.redirect_search = t.app.image_search = "";
         }},
        {"inlink counts", send({ev::InlinkCounts{inlinks}})},
        {"wordpress", send({ev::WordPressInfo{{"6.4", std::nullopt, std::nullopt, true}}})},
        {"finished", send({ev::Finished{5, false}})},
        {"progress after the end", send({ev::Progress{"", 6, 0, 5, 1, 2}})},
        {"settings back", [settings](TabRows& t) { apply_settings(t.app, settings); }},
        {"new scan, as many rows at once", [scan2](TabRows& t) {
             t.start(kSite);
             t.app.preview_url = at("page-3");
             for (const auto& e : scan2) t.send(crawler::CrawlEvent(e));
         }},
        {"an error ends it", send({ev::BrokenLink{{at("x"), "HTTP 500", at("page-1")}},
                                   ev::Error{"Crawl ended unexpectedly."}})},
    };
}

TEST_F(TabRows, KeptRowsEqualFreshOnesAfterEveryFrame) {
    constexpr std::size_t kSettings = 8;  // covers every value of every filter
    for (std::size_t settings = 0; settings < kSettings; ++settings) {
        SCOPED_TRACE("settings " + std::to_string(settings));
        app::CrawlStarter starter = app.crawl_starter;
        app = app::CrawlmereApp{};
        app.crawl_starter = starter;
        apply_settings(app, settings);
        for (const Step& step : script(settings)) {
            SCOPED_TRACE(step.name);
            step.act(*this);
            frames();
            expect_kept_is_fresh();
            if (HasFailure()) return;
        }
    }
}

}  // namespace
