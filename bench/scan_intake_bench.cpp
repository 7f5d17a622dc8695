// The window's crawl-event intake over a synthetic crawl of 10,000 and
// 100,000 pages, 1 to 16 pages per frame (the events are made and queued
// outside the timing), unlimited or limited to its number of pages: the
// mean, 99.9th-percentile and worst intake time per frame (the worst also in
// the thread's CPU time), the time of the crawl's end (inlink counts, then
// Finished with the site-wide passes), and the heap the application state
// holds afterwards, in all and by list.
//
// "cold" is the first scan of the process: every byte the lists grow into
// is touched for the first time, and each first touch of a memory page is a
// page fault. "warm" is a second scan in the same process with the freed
// heap kept (no trimming), so the figures show the intake's own work.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <numeric>

#include "heap_count.h"
#include "synthetic_scan.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of this thread, page faults included: on a loaded machine the
// wall-clock worst frame also holds the time the thread waited for a CPU.
double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

double rss_mib() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return mib(static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)));
}

// Heap released by emptying one list (its capacity included).
template <class List>
double release(List& list) {
    const std::size_t before = bench_heap::held();
    List().swap(list);
    return static_cast<double>(before - bench_heap::held());
}

struct ScanFigures {
    std::vector<double> frame_ms;
    std::vector<double> frame_cpu_ms;
    double inlinks_ms = 0;
    double finished_ms = 0;
};

ScanFigures play_scan(app::CrawlmereApp& app, std::size_t pages, bool limited) {
    ScanFigures f;
    bench_scan::ScanReplay replay(app, limited ? pages : app::kUnlimitedPages);
    std::mt19937 sizes(99);
    f.frame_ms.reserve(pages / 4);
    f.frame_cpu_ms.reserve(pages / 4);
    while (replay.pages_sent() < pages) {
        replay.send_pages(std::min<std::size_t>(1 + sizes() % 16, pages - replay.pages_sent()));
        const double cpu0 = thread_cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        app.drain_crawl_events();
        f.frame_ms.push_back(ms_since(t0));
        f.frame_cpu_ms.push_back(thread_cpu_ms() - cpu0);
    }
    replay.send_inlinks();
    auto t0 = std::chrono::steady_clock::now();
    app.drain_crawl_events();
    f.inlinks_ms = ms_since(t0);
    replay.send_finished();
    t0 = std::chrono::steady_clock::now();
    app.drain_crawl_events();
    f.finished_ms = ms_since(t0);
    return f;
}

void BM_IntakeScan(benchmark::State& state) {
    const auto pages = static_cast<std::size_t>(state.range(0));
    const bool warm = state.range(1) != 0;
    const bool limited = state.range(2) != 0;
    if (warm) {
        // Freed memory stays with the process, and a first scan leaves it
        // touched.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        app::CrawlmereApp first;
        play_scan(first, pages, limited);
    }
    ScanFigures f;
    for (auto _ : state) {
        const std::size_t heap_before = bench_heap::held();
        app::CrawlmereApp app;
        f = play_scan(app, pages, limited);
        if (app.is_scanning || app.pages.size() != pages) state.SkipWithError("the scan did not end as played");
        const double heap = static_cast<double>(bench_heap::held() - heap_before);
        state.counters["state_MiB"] = mib(heap);
        state.counters["bytes_per_page"] = heap / static_cast<double>(pages);
        state.counters["rss_MiB"] = rss_mib();
        state.counters["pages_MiB"] = mib(release(app.pages));
        state.counters["rows_MiB"] =
            mib(release(app.meta_rows) + release(app.onpage_rows) + release(app.speed_rows));
        state.counters["image_issues_MiB"] = mib(release(app.image_issues));
    }
    std::sort(f.frame_ms.begin(), f.frame_ms.end());
    const auto& ms = f.frame_ms;
    state.counters["mean_frame_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    state.counters["p999_frame_ms"] = ms[ms.size() * 999 / 1000];
    state.counters["worst_frame_ms"] = ms.back();
    state.counters["worst_frame_cpu_ms"] = *std::max_element(f.frame_cpu_ms.begin(), f.frame_cpu_ms.end());
    state.counters["inlinks_ms"] = f.inlinks_ms;
    state.counters["finished_ms"] = f.finished_ms;
}
BENCHMARK(BM_IntakeScan)
    ->Args({10'000, 0, 0})
    ->Args({10'000, 0, 1})
    ->Args({100'000, 0, 0})
    ->Args({100'000, 1, 0})
    ->ArgNames({"pages", "warm", "limited"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
