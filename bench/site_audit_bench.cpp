// End-of-scan site-wide passes and the per-frame incremental work on
// synthetic sites of 10k and 100k pages (fixed seed). Each pass reports its
// time per run and, as the counter peak_MiB, the most heap memory it held at
// once beyond its inputs (measured by counting the program's allocations).
// The per-frame benchmark replays a whole scan, 1 to 16 pages per frame, and
// reports the mean, 99.9th-percentile and worst frame and the memory the
// incremental structures hold.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "audit/duplicate_index.h"
#include "audit/site_audits.h"
#include "audit/sitemap/sitemap.h"
#include "audit/sitemap/sitemap_builder.h"

// ---- heap accounting --------------------------------------------------------

namespace {
std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

void* counted_alloc(std::size_t n, std::size_t align = 0) {
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, n == 0 ? 1 : n) != 0) p = nullptr;
    } else {
        p = std::malloc(n == 0 ? 1 : n);
    }
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = g_current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    g_current.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    return counted_alloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return counted_alloc(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }

namespace {

// Runs f once and returns the heap it held at its peak beyond what was live
// before, in MiB.
template <class F>
double peak_mib(F&& f) {
    const std::size_t base = g_current.load();
    g_peak.store(base);
    f();
    return static_cast<double>(g_peak.load() - base) / (1024.0 * 1024.0);
}

// ---- synthetic site ---------------------------------------------------------

struct Site {
    std::vector<crawler::CrawledPage> pages;
    std::vector<crawler::BrokenLink> broken;
    std::vector<crawler::RedirectLink> redirects;
    std::vector<std::string> live_sitemap;
    std::optional<crawler::RobotsAudit> robots;
    std::vector<audit::MetaAuditRow> meta;
    std::vector<audit::OnPageAuditRow> onpage;
    std::vector<audit::SpeedUrlAuditRow> speed;
    std::vector<images::ImageAuditIssue> images;
};

std::string page_url(std::size_t i) {
    return "https://www.example.com/section-" + std::to_string(i % 97) + "/article-" +
           std::to_string(i) + (i % 3 == 0 ? "/" : "");
}

Site make_site(std::size_t n) {
    std::mt19937_64 rng(0x5eed0000 + n);
    auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
    Site s;
    s.pages.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        crawler::CrawledPage p;
        p.url = page_url(i);
        // Duplicate groups of titles, descriptions and bodies.
        p.title = chance(15) ? "Shared title " + std::to_string(rng() % (n / 40 + 1))
                             : "Article " + std::to_string(i) + " about things";
        if (chance(5)) p.title.clear();
        p.meta_description = chance(20) ? "Shared description " + std::to_string(rng() % (n / 30 + 1))
                                        : "A longer description of article " + std::to_string(i);
        if (chance(8)) p.meta_description.clear();
        p.content_hash = chance(5) ? 0 : chance(10) ? 1 + rng() % (n / 20 + 1) : rng() | 1;
        p.status = chance(97) ? 200 : chance(50) ? 204 : 404;
        p.noindex = chance(4);
        p.word_count = 300;
        // Hreflang clusters of four pages; every seventh cluster misses a return link.
        if (i % 10 < 4) {
            const std::size_t base = i - i % 10;
            static const char* langs[] = {"en", "de", "fr", "es"};
            for (std::size_t k = 0; k < 4; ++k) {
                if (base / 10 % 7 == 0 && k == 0 && i != base) continue;
                p.hreflang.emplace_back(langs[k], page_url(base + k));
            }
        }
        s.pages.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < n / 20; ++i) {
        s.broken.push_back({"https://www.example.com/missing-" + std::to_string(i), "HTTP 404",
                            page_url(rng() % n)});
    }
    for (std::size_t i = 0; i < n / 10; ++i) {
        crawler::RedirectLink r;
        r.requested = "https://www.example.com/old-" + std::to_string(i);
        r.final_url = i % 4 == 0 ? r.requested + "/" : page_url(rng() % n);
        r.found_on = page_url(rng() % n);
        r.chain = "301";
        r.hops = 1;
        s.redirects.push_back(std::move(r));
    }
    // Live sitemap: most healthy pages (some written differently), plus
    // broken and redirected URLs.
    for (std::size_t i = 0; i < n; ++i) {
        if (!chance(90)) continue;
        std::string u = s.pages[i].url;
        if (chance(5)) u = "  " + u + "/ ";
        s.live_sitemap.push_back(std::move(u));
    }
    for (std::size_t i = 0; i < n / 50; ++i) s.live_sitemap.push_back(s.broken[i].url);
    for (std::size_t i = 0; i < n / 50; ++i) s.live_sitemap.push_back(s.redirects[i].requested);
    // Many robots rules: plain prefixes, wildcards, end anchors and Allows.
    crawler::RobotsAudit robots;
    robots.found = true;
    for (int i = 0; i < 300; ++i) {
        robots.disallow_rules.push_back("/section-" + std::to_string(i) + "/private-");
    }
    for (int i = 0; i < 60; ++i) robots.disallow_rules.push_back("/*?sort=" + std::to_string(i));
    for (int i = 0; i < 40; ++i) {
        robots.disallow_rules.push_back("/section-" + std::to_string(i) + "/*-" +
                                        std::to_string(i) + "$");
    }
    for (int i = 0; i < 50; ++i) {
        robots.allow_rules.push_back("/section-" + std::to_string(i) + "/article-1");
    }
    s.robots = std::move(robots);

    // Rows as the per-page audits would build them.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = s.pages[i];
        audit::MetaAuditRow m;
        m.url = p.url;
        m.title = p.title;
        m.meta_description = p.meta_description;
        m.title_status = p.title.empty() ? audit::LengthStatus::Missing : audit::LengthStatus::Ok;
        m.desc_status =
            p.meta_description.empty() ? audit::LengthStatus::Missing : audit::LengthStatus::Ok;
        s.meta.push_back(std::move(m));

        audit::OnPageAuditRow o;
        o.url = p.url;
        const unsigned c = rng() % 100;
        if (c < 70) {
            o.canonical = p.url;
            o.canonical_status = audit::CanonicalStatus::ValidSelf;
        } else if (c < 80) {
            o.canonical = page_url(rng() % n);
            o.canonical_status = audit::CanonicalStatus::Mismatched;
        } else if (c < 88) {
            o.canonical = s.redirects[rng() % s.redirects.size()].requested;
            o.canonical_status = audit::CanonicalStatus::Mismatched;
        } else if (c < 94) {
            o.canonical = s.broken[rng() % s.broken.size()].url;
            o.canonical_status = audit::CanonicalStatus::Mismatched;
        }
        o.h1_count = chance(90) ? 1 : 0;
        o.hreflang_count = p.hreflang.size();
        s.onpage.push_back(std::move(o));

        audit::SpeedUrlAuditRow sp;
        sp.url = p.url;
        sp.hsts = chance(80);
        sp.orphan = chance(3);
        s.speed.push_back(std::move(sp));

        if (chance(30)) {
            images::ImageAuditIssue im;
            im.page_url = p.url;
            im.image_url = p.url + "hero.png";
            im.legacy_format = true;
            s.images.push_back(std::move(im));
        }
    }
    return s;
}

const Site& site(std::size_t n) {
    static std::map<std::size_t, Site> sites;
    auto it = sites.find(n);
    if (it == sites.end()) it = sites.emplace(n, make_site(n)).first;
    return it->second;
}

// Second argument 1: the caches are emptied before every run, as they are
// at the end of a real scan after frames of drawing. The 10k site fits in
// the caches, the 100k site does not, so warm runs of the small site are
// cheaper per page for reasons that have nothing to do with the algorithm;
// cold runs compare like with like.
// The 50k site shows where the cost per page settles once the data no
// longer fits the caches.
void SiteSizes(benchmark::internal::Benchmark* b) {
    for (const int cold : {0, 1}) {
        for (const int n : {10'000, 50'000, 100'000}) b->Args({n, cold});
    }
    b->ArgNames({"pages", "cold"})->Unit(benchmark::kMillisecond);
}

// Writes a buffer larger than the last-level cache.
void evict_caches() {
    static std::vector<std::uint64_t> junk(32u << 20);  // 256 MiB
    static std::uint64_t tick = 0;
    ++tick;
    for (std::size_t i = 0; i < junk.size(); i += 8) junk[i] += tick;
    benchmark::ClobberMemory();
}

void WarmSizes(benchmark::internal::Benchmark* b) {
    b->Args({10'000, 0})->Args({100'000, 0})->ArgNames({"pages", "cold"});
    b->Unit(benchmark::kMillisecond);
}

// Runs one pass per iteration, emptying the caches first when asked.
template <class F>
void run_pass(benchmark::State& state, F&& pass) {
    const bool cold = state.range(1) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evict_caches();
            state.ResumeTiming();
        }
        pass();
    }
}

// ---- end-of-scan passes -----------------------------------------------------

void BM_RecomputeDuplicates(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto rows = s.meta;
    state.counters["peak_MiB"] = peak_mib([&] { audit::recompute_duplicates(rows); });
    run_pass(state, [&] { audit::recompute_duplicates(rows); });
}
BENCHMARK(BM_RecomputeDuplicates)->Apply(SiteSizes);

void BM_ReconcileDuplicateContent(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto rows = s.onpage;
    state.counters["peak_MiB"] =
        peak_mib([&] { audit::reconcile_duplicate_content(rows, s.pages); });
    run_pass(state, [&] { audit::reconcile_duplicate_content(rows, s.pages); });
}
BENCHMARK(BM_ReconcileDuplicateContent)->Apply(SiteSizes);

void BM_ReconcileCanonical(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto rows = s.onpage;
    state.counters["peak_MiB"] = peak_mib(
        [&] { audit::reconcile_canonical_conflicts(rows, s.pages, s.redirects, s.broken); });
    run_pass(state,
             [&] { audit::reconcile_canonical_conflicts(rows, s.pages, s.redirects, s.broken); });
}
BENCHMARK(BM_ReconcileCanonical)->Apply(SiteSizes);

void BM_ReconcileHreflang(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto rows = s.onpage;
    state.counters["peak_MiB"] = peak_mib([&] { audit::reconcile_hreflang_conflicts(rows, s.pages); });
    std::size_t issues = 0;
    for (const auto& r : rows) issues += r.hreflang_issues.size();
    state.counters["issues"] = static_cast<double>(issues);
    const bool cold = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& r : rows) r.hreflang_issues.clear();  // the pass appends
        if (cold) evict_caches();
        state.ResumeTiming();
        audit::reconcile_hreflang_conflicts(rows, s.pages);
    }
}
BENCHMARK(BM_ReconcileHreflang)->Apply(SiteSizes);

void BM_HealthScore(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto run = [&] {
        return audit::compute_health_score(s.pages.size(), s.robots, s.broken, s.meta, s.onpage,
                                           s.speed, s.images);
    };
    state.counters["peak_MiB"] = peak_mib([&] { benchmark::DoNotOptimize(run()); });
    run_pass(state, [&] { benchmark::DoNotOptimize(run()); });
}
BENCHMARK(BM_HealthScore)->Apply(SiteSizes);

void BM_GenerateSitemapXml(benchmark::State& state) {
    const Site& s = site(state.range(0));
    state.counters["peak_MiB"] =
        peak_mib([&] { benchmark::DoNotOptimize(sitemap::generate_sitemap_xml(s.pages)); });
    run_pass(state, [&] { benchmark::DoNotOptimize(sitemap::generate_sitemap_xml(s.pages)); });
}
BENCHMARK(BM_GenerateSitemapXml)->Apply(SiteSizes);

void BM_SitemapCrossCheck(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto run = [&] {
        return sitemap::compute_sitemap_cross_check(s.pages, s.broken, s.redirects, s.live_sitemap,
                                                    s.robots);
    };
    state.counters["peak_MiB"] = peak_mib([&] { benchmark::DoNotOptimize(run()); });
    state.counters["findings"] = static_cast<double>(run().size());
    run_pass(state, [&] { benchmark::DoNotOptimize(run()); });
}
BENCHMARK(BM_SitemapCrossCheck)->Apply(SiteSizes);

// ---- per-frame work during a scan ---------------------------------------------

// Replays a scan: each frame appends 1 to 16 pages and their meta rows, then
// does the per-frame work (duplicate flags, sitemap URL set). The Sitemap
// tab's read of the XML text is measured separately below.
void BM_ScanFrames(benchmark::State& state) {
    const Site& s = site(state.range(0));
    std::mt19937 rng(99);
    std::vector<double> frame_us;  // every frame of every run
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<crawler::CrawledPage> pages;
        std::vector<audit::MetaAuditRow> meta;
        pages.reserve(s.pages.size());
        meta.reserve(s.meta.size());
        audit::DuplicateIndex dups;
        sitemap::SitemapBuilder builder;
        state.ResumeTiming();
        while (pages.size() < s.pages.size()) {
            state.PauseTiming();
            const std::size_t first = pages.size();
            const std::size_t batch = std::min<std::size_t>(1 + rng() % 16, s.pages.size() - first);
            pages.insert(pages.end(), s.pages.begin() + first, s.pages.begin() + first + batch);
            meta.insert(meta.end(), s.meta.begin() + first, s.meta.begin() + first + batch);
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            dups.add_rows(meta, first);
            builder.add_pages(pages, first);
            const auto t1 = std::chrono::steady_clock::now();
            frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    // Memory the two structures hold at the end of the scan (the pages and
    // rows are the application's anyway).
    {
        std::vector<audit::MetaAuditRow> meta = s.meta;
        const std::size_t before = g_current.load();
        audit::DuplicateIndex dups;
        sitemap::SitemapBuilder builder;
        dups.add_rows(meta, 0);
        builder.add_pages(s.pages, 0);
        held = static_cast<double>(g_current.load() - before) / (1024.0 * 1024.0);
    }
    // The worst frame on a shared machine can be a preemption; the 99.9th
    // percentile shows whether slow frames are a pattern.
    std::sort(frame_us.begin(), frame_us.end());
    state.counters["p999_frame_us"] = frame_us[frame_us.size() * 999 / 1000];
    state.counters["worst_frame_us"] = frame_us.back();
    const double total_us = std::accumulate(frame_us.begin(), frame_us.end(), 0.0);
    state.counters["mean_frame_us"] = total_us / static_cast<double>(frame_us.size());
    state.counters["held_MiB"] = held;
}
BENCHMARK(BM_ScanFrames)->Apply(WarmSizes)->Iterations(3);

// What the frame update did before the incremental forms: both full passes
// after a frame that added pages, here at the end of the scan.
void BM_FullPassesPerFrame(benchmark::State& state) {
    const Site& s = site(state.range(0));
    auto rows = s.meta;
    for (auto _ : state) {
        audit::recompute_duplicates(rows);
        benchmark::DoNotOptimize(sitemap::generate_sitemap_xml(s.pages));
    }
}
BENCHMARK(BM_FullPassesPerFrame)->Apply(WarmSizes);

// Reading the XML text in a frame that added 16 pages to an otherwise
// complete scan (the Sitemap tab open while a scan runs); a read without a
// change in between costs nothing.
void BM_SitemapBuilderRead(benchmark::State& state) {
    const Site& s = site(state.range(0));
    const std::size_t first = s.pages.size() - 16;
    sitemap::SitemapBuilder builder;
    for (auto _ : state) {
        state.PauseTiming();
        builder.clear();
        builder.add_pages(std::span(s.pages).first(first), 0);
        benchmark::DoNotOptimize(builder.xml().size());
        state.ResumeTiming();
        builder.add_pages(s.pages, first);
        benchmark::DoNotOptimize(builder.xml().size());
    }
}
BENCHMARK(BM_SitemapBuilderRead)->Apply(WarmSizes);

}  // namespace

BENCHMARK_MAIN();
