// Frame cost of the Sitemap tab's generated sitemap.xml view with 100,000
// crawled pages and their sitemap (about 12 MiB of text), headless at 1920x1080 (layout and
// draw lists, no GPU).
//
// BM_IndexLines is the work done once per change of the text: the line index
// the view draws from. BM_SitemapFrame is a whole frame of the tab while the
// text stays the same, at the top and scrolled to the end. BM_SitemapFrameChanged
// is a frame after every change (a new revision each frame, as while a scan
// adds pages). BM_ToolkitTextField is the reference this view avoids: the
// toolkit's own read-only multi-line field over the same text, which walks
// the whole text every frame.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "audit/sitemap/sitemap.h"
#include "gui_frames.h"
#include "views/text_lines.h"

namespace {

app::CrawlmereApp& state() {
    static app::CrawlmereApp a = [] {
        app::CrawlmereApp s;
        std::vector<crawler::CrawledPage> pages(100'000);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i].url = "https://www.example-shop.com/category-" + std::to_string(i % 37) +
                           "/product-page-" + std::to_string(i);
            pages[i].status = 200;
        }
        s.sitemap_xml = sitemap::generate_sitemap_xml(pages);
        s.sitemap_xml_revision = 1;
        // The tab counts the healthy pages every frame.
        s.pages = std::move(pages);
        return s;
    }();
    return a;
}

ImGuiWindow* sitemap_view_window() {
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).starts_with("central/sitemap_xml_view_")) return w;
    return nullptr;
}

void BM_IndexLines(benchmark::State& s) {
    const std::string& xml = state().sitemap_xml;
    views::TextLines lines;
    for (auto _ : s) {
        views::index_lines(xml, lines);  // into the memory of the last index, as the view does
        benchmark::DoNotOptimize(lines);
    }
    s.counters["MiB"] = static_cast<double>(xml.size()) / (1 << 20);
}

void BM_SitemapFrame(benchmark::State& s) {
    bench_gui::start();
    app::CrawlmereApp& a = state();
    app::GuiContext ctx;
    const auto tab = [&] { a.render_sitemap_tab(ctx); };
    bench_gui::central_frame(tab);
    if (s.range(0) != 0) {
        ImGuiWindow* w = sitemap_view_window();
        ImGui::SetScrollY(w, 1e9f);
    }
    bench_gui::central_frame(tab);
    for (auto _ : s) bench_gui::central_frame(tab);
}

void BM_SitemapFrameChanged(benchmark::State& s) {
    bench_gui::start();
    app::CrawlmereApp& a = state();
    app::GuiContext ctx;
    for (auto _ : s) {
        ++a.sitemap_xml_revision;
        bench_gui::central_frame([&] { a.render_sitemap_tab(ctx); });
    }
}

void BM_ToolkitTextField(benchmark::State& s) {
    bench_gui::start();
    std::string& xml = state().sitemap_xml;
    const auto field = [&] {
        ImGui::InputTextMultiline("##xml", xml.data(), xml.size() + 1, ImVec2(-1, 800),
                                  ImGuiInputTextFlags_ReadOnly);
    };
    bench_gui::central_frame(field);
    for (auto _ : s) bench_gui::central_frame(field);
}

}  // namespace

BENCHMARK(BM_IndexLines)->Unit(benchmark::kMillisecond);
// 0: at the top, 1: scrolled to the end.
BENCHMARK(BM_SitemapFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SitemapFrameChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolkitTextField)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
