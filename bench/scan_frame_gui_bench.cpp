// Whole frames of the window, drawn without a window (the toolkit builds its
// draw lists; nothing is rasterised), with 100,000 pages loaded: each frame
// takes in the events of 1 to 16 more pages (queued outside the timing),
// then draws the status bar, the sidebar with its counts over every row, and
// the central panel with the top bar and the selected tab.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <numeric>

#include "gui_frames.h"
#include "synthetic_scan.h"

namespace {

// A state with `pages` pages of a scan still running, and its replay.
struct Loaded {
    app::CrawlmereApp app;
    std::optional<bench_scan::ScanReplay> replay;
};

Loaded& loaded(std::size_t pages) {
    static Loaded l;
    if (!l.replay) {
        l.replay.emplace(l.app);
        while (l.replay->pages_sent() < pages) {
            l.replay->send_pages(16);
            l.app.drain_crawl_events();
        }
    }
    return l;
}

void BM_FullFrame(benchmark::State& state) {
    bench_gui::start();
    Loaded& l = loaded(static_cast<std::size_t>(state.range(0)));
    l.app.active_tab = static_cast<app::Tab>(state.range(1));
    const bool intake = state.range(2) != 0;
    app::GuiContext ctx;
    std::mt19937 sizes(5);
    std::vector<double> frame_ms;
    for (auto _ : state) {
        if (intake) {
            state.PauseTiming();
            l.replay->send_pages(1 + sizes() % 16);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        ImGui::NewFrame();
        l.app.update(ctx);
        ImGui::Render();
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(frame_ms.begin(), frame_ms.end());
    state.counters["pages"] = static_cast<double>(l.app.pages.size());
    state.counters["mean_frame_ms"] =
        std::accumulate(frame_ms.begin(), frame_ms.end(), 0.0) / static_cast<double>(frame_ms.size());
    state.counters["worst_frame_ms"] = frame_ms.back();
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}
// Tab 0 is the overview, 3 Title & Meta (its rows and counters kept while
// nothing arrives), 8 the Sitemap tab (which brings the XML text up to date
// in every frame that added pages).
BENCHMARK(BM_FullFrame)
    ->Args({100'000, 0, 0})
    ->Args({100'000, 0, 1})
    ->Args({100'000, 3, 0})
    ->Args({100'000, 3, 1})
    ->Args({100'000, 8, 1})
    ->ArgNames({"pages", "tab", "intake"})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
