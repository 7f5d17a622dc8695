// Frame cost of the Broken links, Redirects and Images tabs with 100,000 rows
// (fixed data): with no filter, with a pill filter, and with a search that
// matches 1% of the rows; each over two memory layouts of the rows' strings.
//
// BM_TabWork is the tab's own work of a frame: the query, the counts and the
// list of shown rows, as the tab asks for them. BM_TabFrame is a whole ImGui
// frame of the tab without a window (layout and draw lists of the visible
// rows, no GPU), at 1920x1080; it reports the mean per iteration and, as the
// counter worst_ms, the slowest frame seen. Both run twice: "changed" 0 is a
// frame of a still list (the tab's kept rows serve), 1 a frame in which the
// results changed (a running scan; the rows are computed afresh, as after
// any filter or query change).

#include <benchmark/benchmark.h>

#include <string>

#include "app/app_state.h"
#include "gui_frames.h"
#include "views/tab_rows.h"

namespace {

constexpr std::size_t kRows = 100'000;

enum class Tab { BrokenLinks, Redirects, Images };
enum class Mode { NoFilter, Pill, Search };

// Every hundredth row carries "needle" in one URL, so the search lists 1%.
std::string url(std::size_t i, const char* kind) {
    std::string u = "https://www.example-shop.com/" + std::string(kind) + "/category-" +
                    std::to_string(i % 37) + "/product-page-" + std::to_string(i);
    if (i % 100 == 42) u += "/needle";
    return u;
}

// Compact: each list filled in one go, so the strings of one list lie close
// together in memory. Interleaved: the three lists filled row by row, so a
// tab's strings are spread among the others', closer to a real crawl where
// every page brings many strings between two broken links.
app::CrawlmereApp make_state(bool interleaved) {
    app::CrawlmereApp a;
    a.pages_done = kRows;
    a.pages.resize(1);
    const char* statuses[] = {"HTTP 404", "HTTP 500", "Timeout", "Ext HTTP 404", "HTTP 410"};
    const char* chains[] = {"301", "302", "301 -> 302", "308", "301 -> 301 -> 301"};
    const char* formats[] = {"PNG", "JPG", "WEBP", "GIF", "SVG"};
    const auto found_on = [](std::size_t i) {
        return "https://www.example-shop.com/hub/" + std::to_string(i / 20);
    };
    const auto broken = [&](std::size_t i) {
        a.broken_links.push_back({url(i, "broken"), statuses[i % 5], found_on(i)});
    };
    const auto redirect = [&](std::size_t i) {
        a.redirects.push_back({url(i, "old"), "https://www.example-shop.com/new/" + std::to_string(i),
                               found_on(i), chains[i % 5], i % 5 >= 2 && i % 5 != 3 ? 2u : 1u,
                               i % 5 == 4});
    };
    const auto image = [&](std::size_t i) {
        a.image_issues.push_back({found_on(i), url(i, "img") + ".png", formats[i % 5],
                                  "Convert .png to .webp | Add alt text", i % 5 < 2 || i % 5 == 3,
                                  i % 2 == 0, i % 3 == 0});
    };
    if (interleaved) {
        for (std::size_t i = 0; i < kRows; ++i) {
            broken(i);
            redirect(i);
            image(i);
        }
    } else {
        for (std::size_t i = 0; i < kRows; ++i) broken(i);
        for (std::size_t i = 0; i < kRows; ++i) redirect(i);
        for (std::size_t i = 0; i < kRows; ++i) image(i);
    }
    return a;
}

void set_mode(app::CrawlmereApp& a, Mode m) {
    a.broken_filter = m == Mode::Pill ? app::BrokenLinkFilter::NotFoundOnly
                                      : app::BrokenLinkFilter::AllErrors;
    a.redirect_filter = m == Mode::Pill ? app::RedirectFilter::Chains : app::RedirectFilter::All;
    a.image_filter = m == Mode::Pill ? app::ImageIssueFilter::MissingAltOnly
                                     : app::ImageIssueFilter::All;
    const std::string q = m == Mode::Search ? "  NEEDLE " : "";
    a.broken_search = a.redirect_search = a.image_search = q;
}

app::CrawlmereApp& state(bool interleaved) {
    static app::CrawlmereApp compact = make_state(false);
    static app::CrawlmereApp spread = make_state(true);
    return interleaved ? spread : compact;
}

std::size_t tab_work(app::CrawlmereApp& a, Tab tab) {
    switch (tab) {
        case Tab::BrokenLinks: return views::shown_broken_links(a).size();
        case Tab::Redirects:
            return views::shown_redirects(a).size() + views::redirect_counts(a).loops;
        case Tab::Images: return views::shown_image_issues(a).size();
    }
    return 0;
}

void draw_frame(app::CrawlmereApp& a, Tab tab) {
    bench_gui::central_frame([&] {
        switch (tab) {
            case Tab::BrokenLinks: a.render_broken_links_tab(); break;
            case Tab::Redirects: a.render_redirects_tab(); break;
            case Tab::Images: a.render_images_tab(); break;
        }
    });
}

void BM_TabWork(benchmark::State& s) {
    auto& a = state(s.range(2) != 0);
    const auto tab = static_cast<Tab>(s.range(0));
    set_mode(a, static_cast<Mode>(s.range(1)));
    bench_gui::time_work(s, a.results_version, s.range(3) != 0, [&] { return tab_work(a, tab); });
}

void BM_TabFrame(benchmark::State& s) {
    bench_gui::start();
    auto& a = state(s.range(2) != 0);
    const auto tab = static_cast<Tab>(s.range(0));
    set_mode(a, static_cast<Mode>(s.range(1)));
    bench_gui::time_frames(s, a.results_version, s.range(3) != 0, [&] { draw_frame(a, tab); });
}

void tabs_and_modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"tab", "mode", "spread", "changed"});
    for (int changed = 0; changed < 2; ++changed)
        for (int spread = 0; spread < 2; ++spread)
            for (int tab = 0; tab < 3; ++tab)
                for (int mode = 0; mode < 3; ++mode) b->Args({tab, mode, spread, changed});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// tab: 0 Broken links, 1 Redirects, 2 Images; mode: 0 no filter, 1 pill, 2 search;
// spread: 0 compact, 1 interleaved memory layout; changed: 0 a still list, 1
// results changed since the last frame.
BENCHMARK(BM_TabWork)->Apply(tabs_and_modes);
BENCHMARK(BM_TabFrame)->Apply(tabs_and_modes);

BENCHMARK_MAIN();
