// The figures the overview and the comparison window recompute in every
// frame they are shown (nothing is cached), on synthetic scans of 1k, 10k
// and 100k pages with one broken link per ten pages (fixed seed).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "app/compare_model.h"
#include "app/overview_model.h"

namespace {

app::CrawlmereApp scan_of(std::size_t pages) {
    std::mt19937 rng(7);
    app::CrawlmereApp a;
    a.pages_done = a.ok_count = pages;
    a.pages.resize(pages);
    a.meta_rows.resize(pages);
    a.onpage_rows.resize(pages);
    a.speed_rows.resize(pages);
    for (std::size_t i = 0; i < pages; ++i) {
        a.pages[i].url = "https://example.com/page/" + std::to_string(i);
        a.meta_rows[i].title_status = (rng() % 3) ? audit::LengthStatus::Ok : audit::LengthStatus::TooLong;
        a.meta_rows[i].desc_status = audit::LengthStatus::Ok;
        a.onpage_rows[i].h1_count = 1 + rng() % 2;
        a.onpage_rows[i].schema_types = {"WebPage"};
        a.speed_rows[i].url = a.pages[i].url;
    }
    for (std::size_t i = 0; i < pages / 10; ++i)
        a.broken_links.push_back({"https://example.com/missing/" + std::to_string(rng() % pages),
                                  "HTTP 404", "https://example.com/"});
    a.image_issues.resize(pages / 4);
    a.robots_audit = crawler::RobotsAudit{};
    a.sitemap_xml = "<urlset/>";
    return a;
}

void BM_OverviewFrame(benchmark::State& state) {
    const app::CrawlmereApp a = scan_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto figures = app::overview_figures(a);
        benchmark::DoNotOptimize(app::kpi_cards(a, figures));
        benchmark::DoNotOptimize(app::progress_circle(
            app::audit_fraction(a.is_scanning, a.pages_done, a.pending, a.max_pages)));
        benchmark::DoNotOptimize(app::progress_steps(a));
    }
}
BENCHMARK(BM_OverviewFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The comparison window's frame: the health score and meta count handed over
// by the frame update, the four cards and the two broken-URL sets, against a
// snapshot of the same scan.
void BM_CompareFrame(benchmark::State& state) {
    const app::CrawlmereApp a = scan_of(static_cast<std::size_t>(state.range(0)));
    const app::AuditSnapshot saved = app::snapshot_of_current_scan(a, 1700000000);
    for (auto _ : state) {
        const auto figures = app::overview_figures(a);
        benchmark::DoNotOptimize(app::compare_cards(saved, figures.health.score,
                                                    a.broken_links.size(), figures.meta_issues,
                                                    a.image_issues.size()));
        benchmark::DoNotOptimize(app::broken_url_diff(a.broken_links, saved.broken_urls));
    }
}
BENCHMARK(BM_CompareFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
