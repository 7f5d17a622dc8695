// Cost of the four per-page audits on a realistic page record. They run on
// the GUI thread for every page as it arrives.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/images/image_audit.h"
#include "audit/wordpress/checks.h"

namespace {

// Builds one fixed page record with a long blog URL, full title, description, Open Graph and
// Twitter fields, three schema types, four hreflang pairs and twenty images, so that each audit
// has filled fields to work through.
crawler::CrawledPage realistic_page() {
    crawler::CrawledPage p;
    p.url = "https://www.example-shop.com/blog/2024/guides/how-to-choose-running-shoes";
    p.title = "How to Choose Running Shoes: A Complete Guide for 2024 | Example";
    p.meta_description =
        "Learn how to choose the right running shoes for your gait, distance and terrain. Our "
        "experts compare cushioning, drop and fit so you can run further.";
    p.og_title = "How to Choose Running Shoes";
    p.og_description = "Our experts compare cushioning, drop and fit.";
    p.og_image = "https://www.example-shop.com/wp-content/uploads/2024/03/running-shoes-hero.jpg";
    p.twitter_card = "summary_large_image";
    p.schema_types = {"Article", "BreadcrumbList", "Organization"};
    p.hreflang = {
        {"en", "https://www.example-shop.com/blog/2024/guides/how-to-choose-running-shoes"},
        {"de", "https://www.example-shop.com/de/blog/2024/guides/laufschuhe-kaufen"},
        {"fr-FR", "https://www.example-shop.com/fr/blog/2024/guides/chaussures-de-course"},
        {"x-default", "https://www.example-shop.com/blog/2024/guides/how-to-choose-running-shoes"},
    };
    p.generic_anchors = {"click here"};
    // The canonical ends in a slash and the URL does not, so the two strings differ.
    p.canonical = "https://www.example-shop.com/blog/2024/guides/how-to-choose-running-shoes/";
    // Each image's extension follows i % 3. An empty second field falls on every fourth image (0,
    // 4, 8, 12, 16). A false third field falls on every fifth image (0, 5, 10, 15). For example, i
    // = 4 gives "shoe-4-800x600.jpg?ver=6.4" with an empty second field and a true third field.
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        const char* ext = i % 3 == 0 ? ".webp" : (i % 3 == 1 ? ".jpg" : ".png");
        p.images.push_back({"https://www.example-shop.com/wp-content/uploads/2024/03/shoe-" + n +
                                "-800x600" + ext + "?ver=6.4",
                            i % 4 == 0 ? "" : "Running shoe model " + n, i % 5 != 0});
    }
    p.response_ms = 420;
    p.size = 148'000;
    p.h1_count = 1;
    p.word_count = 1850;
    p.internal_links = 64;
    p.inlinks = 3;
    p.depth = 2;
    p.render_blocking_scripts = 2;
    p.images_not_lazy = 1;
    p.status = 200;
    p.has_viewport = true;
    p.hsts = true;
    return p;
}

void BM_AllFourAudits(benchmark::State& state) {
    // The page is built once, before the timed loop, so only the audits are measured.
    const auto page = realistic_page();
    for (auto _ : state) {
        auto meta = audit::audit_page_meta(page);
        auto onpage = audit::audit_page_onpage(page);
        // This passes the same false argument as BM_SpeedUrlAudit, so the four single timings can
        // be added up and compared with this one.
        auto speed = audit::audit_page_speed_url(page, false);
        auto imgs = images::audit_page_images(page);
        // DoNotOptimize keeps each result live, so the compiler cannot drop a call whose value
        // goes unused.
        benchmark::DoNotOptimize(meta);
        benchmark::DoNotOptimize(onpage);
        benchmark::DoNotOptimize(speed);
        benchmark::DoNotOptimize(imgs);
    }
}
BENCHMARK(BM_AllFourAudits)->Unit(benchmark::kMicrosecond);

void BM_MetaAudit(benchmark::State& state) {
    const auto page = realistic_page();
    // Each single-audit benchmark times one call on the same page, which shows its share of the
    // combined cost.
    for (auto _ : state) benchmark::DoNotOptimize(audit::audit_page_meta(page));
}
BENCHMARK(BM_MetaAudit)->Unit(benchmark::kMicrosecond);

void BM_OnPageAudit(benchmark::State& state) {
    const auto page = realistic_page();
    for (auto _ : state) benchmark::DoNotOptimize(audit::audit_page_onpage(page));
}
BENCHMARK(BM_OnPageAudit)->Unit(benchmark::kMicrosecond);

void BM_SpeedUrlAudit(benchmark::State& state) {
    const auto page = realistic_page();
    for (auto _ : state) benchmark::DoNotOptimize(audit::audit_page_speed_url(page, false));
}
BENCHMARK(BM_SpeedUrlAudit)->Unit(benchmark::kMicrosecond);

void BM_ImageAudit(benchmark::State& state) {
    const auto page = realistic_page();
    for (auto _ : state) benchmark::DoNotOptimize(images::audit_page_images(page));
}
BENCHMARK(BM_ImageAudit)->Unit(benchmark::kMicrosecond);

// Once per scan, at its end: the WordPress checks over the whole page list.
void BM_WpChecksPerThousandPages(benchmark::State& state) {
    // The thousand copies of one page are made before the loop, so copying stays out of the
    // timing.
    const std::vector<crawler::CrawledPage> pages(1000, realistic_page());
    wordpress::WordPressSiteSignals signals;
    // Only is_wordpress is set; every other signal keeps its default value.
    signals.is_wordpress = true;
    for (auto _ : state) benchmark::DoNotOptimize(wordpress::build_wp_audit_checks(signals, pages));
}
BENCHMARK(BM_WpChecksPerThousandPages)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main(), which runs every benchmark registered above.
BENCHMARK_MAIN();
