// Frame cost of the Title & Meta, On-page and Speed/URLs tabs with 100,000
// rows (fixed data, the three lists filled page by page as a crawl fills
// them): with no filter, with "Issues Only", with a search that matches 1%
// of the rows, and with the preview open on the last page (its lookup walks
// the whole list).
//
// BM_PageTabWork is the tab's own work of a frame: the query, the Title &
// Meta counters, the list of shown rows and the preview's row, as the tab
// asks for them. BM_PageTabFrame is a whole ImGui frame of the tab without a
// window (layout and draw lists of the visible rows, no GPU), at 1920x1080;
// it reports the mean per iteration and, as the counter worst_ms, the
// slowest frame seen. Both run twice: "changed" 0 is a frame of a still list
// (the tab's kept rows serve), 1 a frame in which the results changed (a
// running scan; everything is computed afresh, as after any filter or query
// change). BM_MetaCounters is the six Title & Meta counters computed alone.

#include <benchmark/benchmark.h>

#include <string>

#include "app/app_state.h"
#include "gui_frames.h"
#include "views/page_tabs.h"
#include "views/tab_rows.h"

namespace {

constexpr std::size_t kRows = 100'000;

enum class Tab { Meta, OnPage, SpeedUrls };
enum class Mode { NoFilter, IssuesOnly, Search, Preview };

using audit::LengthStatus;

// Every hundredth page carries "needle" in its URL, so the search lists 1%.
std::string url(std::size_t i) {
    std::string u = "https://www.example-shop.com/category-" + std::to_string(i % 37) +
                    "/product-page-" + std::to_string(i);
    if (i % 100 == 42) u += "/needle";
    return u;
}

void add_page(app::CrawlmereApp& a, std::size_t i) {
    const LengthStatus statuses[] = {LengthStatus::Ok, LengthStatus::Ok, LengthStatus::TooShort,
                                     LengthStatus::TooLong, LengthStatus::Missing};
    audit::MetaAuditRow m;
    m.url = url(i);
    m.title_status = statuses[i % 5];
    m.desc_status = statuses[(i / 5) % 5];
    if (m.title_status != LengthStatus::Missing)
        m.title = "Product " + std::to_string(i) + " | Example Shop for outdoor gear and more";
    if (m.desc_status != LengthStatus::Missing)
        m.meta_description = "Buy product " + std::to_string(i) +
                             " online: free delivery over 50 EUR, 30-day returns, and friendly "
                             "support from our team of outdoor specialists.";
    m.title_chars = m.title.size();
    m.desc_chars = m.meta_description.size();
    m.dup_title = i % 11 == 0;
    if (i % 3 != 0) m.og_title = m.title;
    if (i % 4 != 0) m.og_description = m.meta_description;
    if (i % 2 == 0) m.og_image = "https://cdn.example-shop.com/img/" + std::to_string(i) + ".jpg";
    m.twitter_card = "summary_large_image";
    a.meta_rows.push_back(std::move(m));

    audit::OnPageAuditRow o;
    o.url = url(i);
    o.canonical = i % 9 == 0 ? url(i + 1) : url(i);
    o.canonical_status =
        i % 9 == 0 ? audit::CanonicalStatus::Mismatched : audit::CanonicalStatus::ValidSelf;
    o.h1_count = i % 13 == 0 ? 2 : 1;
    o.word_count = 80 + i % 900;
    o.thin = o.word_count < 100;
    if (i % 6 != 0) o.schema_types = {"Product", "BreadcrumbList"};
    o.hreflang_count = i % 10 == 0 ? 3 : 0;
    o.inlinks = i % 40;
    a.onpage_rows.push_back(std::move(o));

    audit::SpeedUrlAuditRow s;
    s.url = url(i);
    s.response_ms = 120 + i % 1300;
    s.slow = s.response_ms > 1000;
    s.html_size_kb = static_cast<double>(20 + i % 230);
    s.heavy = s.html_size_kb > 200;
    s.depth = i % 6;
    s.inlinks = i % 40;
    s.outlinks = i % 17;
    s.orphan = s.inlinks == 0;
    s.dead_end = s.outlinks == 0;
    s.has_viewport = s.hsts = s.x_content_type_options = true;
    if (i % 15 == 0) s.url_issues = {"Contains underscores"};
    a.speed_rows.push_back(std::move(s));
}

app::CrawlmereApp& state() {
    static app::CrawlmereApp a = [] {
        app::CrawlmereApp s;
        for (std::size_t i = 0; i < kRows; ++i) add_page(s, i);
        return s;
    }();
    return a;
}

void set_mode(app::CrawlmereApp& a, Mode m) {
    a.meta_filter = m == Mode::IssuesOnly ? app::MetaFilter::IssuesOnly : app::MetaFilter::AllPages;
    a.onpage_issues_only = a.speed_issues_only = m == Mode::IssuesOnly;
    const std::string q = m == Mode::Search ? "  NEEDLE " : "";
    a.meta_search = a.onpage_search = a.speed_search = q;
    a.preview_url.reset();
    if (m == Mode::Preview) a.preview_url = a.meta_rows.back().url;
}

std::size_t tab_work(app::CrawlmereApp& a, Tab tab) {
    switch (tab) {
        case Tab::Meta:
            return views::shown_meta_rows(a).size() + views::meta_counts(a).healthy +
                   (views::preview_row(a) != nullptr);
        case Tab::OnPage:
            return views::shown_onpage_rows(a).size() + (views::preview_row(a) != nullptr);
        case Tab::SpeedUrls: return views::shown_speed_rows(a).size();
    }
    return 0;
}

void draw_frame(app::CrawlmereApp& a, Tab tab) {
    bench_gui::central_frame([&] {
        switch (tab) {
            case Tab::Meta: a.render_meta_tab(); break;
            case Tab::OnPage: a.render_onpage_tab(); break;
            case Tab::SpeedUrls: a.render_speed_urls_tab(); break;
        }
    });
}

void BM_PageTabWork(benchmark::State& s) {
    auto& a = state();
    const auto tab = static_cast<Tab>(s.range(0));
    set_mode(a, static_cast<Mode>(s.range(1)));
    bench_gui::time_work(s, a.results_version, s.range(2) != 0, [&] { return tab_work(a, tab); });
}

void BM_PageTabFrame(benchmark::State& s) {
    bench_gui::start();
    auto& a = state();
    const auto tab = static_cast<Tab>(s.range(0));
    set_mode(a, static_cast<Mode>(s.range(1)));
    bench_gui::time_frames(s, a.results_version, s.range(2) != 0, [&] { draw_frame(a, tab); });
}

void BM_MetaCounters(benchmark::State& s) {
    auto& a = state();
    views::MetaCounts c;
    for (auto _ : s) {
        c = views::count_meta_rows(a.meta_rows);
        benchmark::DoNotOptimize(c);
    }
    s.counters["healthy"] = static_cast<double>(c.healthy);
}

void tabs_and_modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"tab", "mode", "changed"});
    for (int changed = 0; changed < 2; ++changed)
        for (int tab = 0; tab < 3; ++tab)
            for (int mode = 0; mode < 4; ++mode)
                if (mode != 3 || tab != 2) b->Args({tab, mode, changed});  // no preview in Speed/URLs
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// tab: 0 Title & Meta, 1 On-page, 2 Speed/URLs; mode: 0 no filter,
// 1 Issues Only, 2 search, 3 preview open; changed: 0 a still list, 1
// results changed since the last frame.
BENCHMARK(BM_PageTabWork)->Apply(tabs_and_modes);
BENCHMARK(BM_PageTabFrame)->Apply(tabs_and_modes);
BENCHMARK(BM_MetaCounters)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
