// Glyphs on demand during a scan of a CJK site: what adding the glyphs of
// arriving titles costs between frames, how often the atlas grows, how large
// it gets, and what the start-up atlas plus many characters at once costs.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "app/glyph_collector.h"
#include "common/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Characters of Chinese text: as in real pages, most from the few hundred
// most common, nearly all from the 3 500 common ones, a few rare ones from
// all 20 902 unified ideographs.
struct CjkText {
    std::uint64_t state = 12345;
    double uniform() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    }
    char32_t next() {
        const double u = uniform();
        const bool rare = uniform() < 0.01;
        const auto rank = static_cast<std::uint32_t>(rare ? 20902 * u : 3500 * u * u * u);
        return 0x4E00 + (rank * 7919u) % 20902u;
    }
    std::string sentence(int chars) {
        std::string s;
        for (int i = 0; i < chars; ++i) text::append_utf8(s, next());
        return s;
    }
};

struct Gui {
    Gui() {
        ImGui::CreateContext();
        app::load_fonts(ImGui::GetIO());
    }
    ~Gui() { ImGui::DestroyContext(); }
};

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void set_atlas_counters(benchmark::State& state) {
    const app::AtlasStats s = app::font_atlas_stats(ImGui::GetIO());
    state.counters["atlas_w"] = s.width;
    state.counters["atlas_h"] = s.height;
    // The alpha atlas plus the RGBA copy the renderer uploads.
    state.counters["atlas_MiB"] = static_cast<double>(s.width) * s.height * 5 / (1 << 20);
    state.counters["glyphs"] = static_cast<double>(s.glyphs);
}

// A scan: 8 pages per frame, each with a 30-character title and a
// 120-character description; glyphs added between frames with the window's
// 25 ms budget, the rest in the following frames.
void BM_CjkScan(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Gui gui;
        app::GlyphCollector collector;
        CjkText text;
        double total = 0, worst = 0;
        int frames_adding = 0, growths = 0;
        bool pending = false;
        for (int p = 0; p < pages || pending; p += 8) {
            for (int k = 0; k < 8 && p + k < pages; ++k) {
                collector.add_text(text.sentence(30));
                collector.add_text(text.sentence(120));
            }
            if (!collector.take_new_arrivals() && !pending) continue;
            const auto t0 = Clock::now();
            const app::GlyphUpdate up = app::add_font_glyphs(
                ImGui::GetIO(), collector.code_points(), t0 + std::chrono::milliseconds(25));
            const double ms = ms_since(t0);
            total += ms;
            worst = std::max(worst, ms);
            ++frames_adding;
            growths += up.grown ? 1 : 0;
            pending = up.more;
        }
        state.counters["distinct_chars"] = static_cast<double>(collector.code_points().size());
        state.counters["frames_adding"] = frames_adding;
        state.counters["growths"] = growths;
        state.counters["total_ms"] = total;
        state.counters["worst_frame_ms"] = worst;
        set_atlas_counters(state);
    }
}
BENCHMARK(BM_CjkScan)->Arg(200)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The start-up atlas, then count characters in one go (the most one frame
// can meet: a restart with a long list of recent texts, say).
void BM_StartupWith(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<char32_t> cps;
    for (char32_t c = 0x4E00; cps.size() < count; ++c) cps.push_back(c);
    Gui gui;
    for (auto _ : state) {
        app::load_fonts(ImGui::GetIO());
        app::add_font_glyphs(ImGui::GetIO(), cps);
    }
    set_atlas_counters(state);
}
BENCHMARK(BM_StartupWith)->Arg(0)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
