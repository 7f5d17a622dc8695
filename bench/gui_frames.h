#pragma once
// Whole ImGui frames without a window for the GUI benchmarks (layout and draw
// lists, nothing rasterised): the tests' headless context at 1920x1080, the
// central panel's place for one tab, and the timing of a tab's frames and of
// its own work.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "app/headless_context.h"

namespace bench_gui {

// Makes the headless context on the first call; it lasts the program's life.
inline void start() {
    static ImGuiContext* const ctx = app_test::create_headless_context(ImVec2(1920, 1080));
    (void)ctx;
}

// One frame with body drawn in a window named "central" where the window's
// central panel stands.
template <class Body>
void central_frame(Body&& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(240, 0));
    ImGui::SetNextWindowSize(ImVec2(1680, 1046));
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    body();
    ImGui::End();
    ImGui::Render();
}

// Times frame() once per iteration, after one untimed frame (a table's first
// use); the mean is the benchmark's time, the slowest frame the counter
// worst_ms.
template <class Frame>
void time_frames(benchmark::State& s, Frame&& frame) {
    frame();
    double worst = 0;
    for (auto _ : s) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
        worst = std::max(worst, ms.count());
    }
    s.counters["worst_ms"] = worst;
}

// A tab's frames, or its own work, timed as a still list (changed false: the
// rows the tab keeps serve) or as a running scan (the results version moves
// before every frame, so all is computed afresh).
template <class Frame>
void time_frames(benchmark::State& s, std::uint64_t& results_version, bool changed, Frame&& frame) {
    time_frames(s, [&] {
        if (changed) ++results_version;
        frame();
    });
}

template <class Work>
void time_work(benchmark::State& s, std::uint64_t& results_version, bool changed, Work&& work) {
    std::size_t shown = work();
    for (auto _ : s) {
        if (changed) ++results_version;
        shown = work();
        benchmark::DoNotOptimize(shown);
    }
    s.counters["shown"] = static_cast<double>(shown);
}

}  // namespace bench_gui
