// Time of the three writers on a large scan's worth of rows; an export blocks
// the window while it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "export/columns.h"
#include "export/pdf.h"
#include "export/xlsx.h"

namespace {

// Every call returns a path inside one directory per process, named with the process id so that
// runs side by side write to different places; create_directories leaves an existing directory as
// it is, so repeated calls are harmless.
std::string scratch(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvane_export_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Word counts run from 420 to 719 and inlinks from 0 to 16 as the index grows, so the numeric
// columns do not all hold the same value.
std::vector<audit::OnPageAuditRow> onpage_rows(std::size_t n) {
    std::vector<audit::OnPageAuditRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& r = rows[i];
        r.url = "https://www.example.com/category/some-product-page-" + std::to_string(i);
        r.canonical = r.url;
        r.schema_types = {"Product", "BreadcrumbList"};
        r.hreflang_issues = {"fr: no return link"};
        r.h1_count = 1;
        r.word_count = 420 + i % 300;
        r.inlinks = i % 17;
    }
    return rows;
}

void BM_Csv(benchmark::State& state) {
    // The rows are turned into cells once, before the loop, so only the writing to disk is timed.
    const auto rows = export_::onpage_csv_rows(onpage_rows(static_cast<std::size_t>(state.range(0))));
    const auto p = scratch("b.csv");
    for (auto _ : state) {
        auto r = export_::export_rows_to_csv(p, export_::onpage_csv_headers(), rows);
        // A failed write ends the benchmark with the writer's message instead of a time.
        if (!r) state.SkipWithError(r.error().c_str());
    }
    // One item per row, so the items-per-second figure is rows written per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Csv)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Xlsx(benchmark::State& state) {
    std::vector<export_::WorkbookSheet> sheets = {
        {"On-Page & Course Rules", export_::onpage_csv_headers(),
         export_::onpage_csv_rows(onpage_rows(static_cast<std::size_t>(state.range(0))))}};
    const auto p = scratch("b.xlsx");
    for (auto _ : state) {
        auto r = export_::export_full_workbook_xlsx(p, sheets);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Xlsx)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state) {
    export_::ReportSection section{"On-Page Results", {}};
    for (const auto& r : onpage_rows(static_cast<std::size_t>(state.range(0)))) {
        // Only the URL, word count and inlinks vary while the other fields are fixed text, so each
        // row becomes one line of similar length.
        section.lines.push_back(r.url + " | H1: 1 | Canonical: Valid (Self) | Words: " +
                                std::to_string(r.word_count) + " | Inlinks: " +
                                std::to_string(r.inlinks));
    }
    const auto p = scratch("b.pdf");
    for (auto _ : state) {
        auto r = export_::export_report_to_pdf(p, "On-Page Technical Audit", "https://example.com",
                                               {"Pages: 10000"}, {section});
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Pdf)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // scratch recreates the directory if it is missing, and its parent_path is that directory, so
    // remove_all deletes it together with the three output files after every benchmark has run.
    std::filesystem::remove_all(std::filesystem::path(scratch("x")).parent_path());
    return 0;
}
