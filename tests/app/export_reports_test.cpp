// The full audit workbook, read back by an independent reader (openpyxl),
// and the executive report, as built and as pdftotext reads it back.

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/export_reports.h"
#include "audit/site_audits.h"
#include "export/columns.h"
#include "export_fixture.h"

namespace {

using export_test::ScratchDir;
using app_test::sample_scan;
using Rows = std::vector<std::vector<std::string>>;

// Debian's own interpreter: the one python3-openpyxl is installed for.
constexpr const char* kReader = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    rows = [["" if c.value is None else c.value for c in r] for r in ws.iter_rows()]
    types = sorted({c.data_type for r in ws.iter_rows() for c in r if c.value is not None})
    sheets.append({"name": ws.title, "rows": rows, "types": types, "freeze": ws.freeze_panes})
print(json.dumps(sheets))
)PY";

// One worksheet as the reader script reports it: its title, its rows as strings, the kinds of its
// written cells and its freeze-pane cell.
struct Sheet {
    std::string name;
    Rows rows;  // header row first, each cut to its written cells
    // Sorted distinct openpyxl data-type codes of the non-empty cells, so {"s"} means every
    // written cell is a string.
    std::vector<std::string> types;
    // Top-left cell of the scrolling area, such as "A2" when the header row is frozen; empty when
    // no pane is frozen.
    std::string freeze;
};

// Adds a workbook reader to the scratch folder; it runs the Python script above with
// /usr/bin/python3.
class Reports : public ScratchDir {
protected:
    std::vector<Sheet> read_workbook(const std::string& book) {
        {
            // The inner block destroys the stream, which flushes and closes the script before
            // Python reads it.
            std::ofstream(path("reader.py")) << kReader;
        }
        // Standard error is merged, so a Python traceback ends up in out and is printed by the
        // failed expectation below.
        const std::string out =
            export_test::run("/usr/bin/python3 '" + path("reader.py") + "' '" + book + "' 2>&1");
        // Parsing without exceptions turns non-JSON output into a discarded value, which the
        // is_array check then reports.
        const auto json = nlohmann::json::parse(out, nullptr, false);
        EXPECT_TRUE(json.is_array()) << out;
        std::vector<Sheet> sheets;
        // An empty result lets each caller's size assertion fail instead of indexing into nothing.
        if (!json.is_array()) return sheets;
        for (const auto& s : json) {
            // openpyxl gives None for freeze_panes when nothing is frozen; that arrives as JSON
            // null and becomes "".
            Sheet sheet{s["name"], {}, s["types"], s["freeze"].is_string() ? s["freeze"] : ""};
            // Converting a cell that is not a JSON string would throw, so numeric cells would fail
            // here as well as in the types check.
            for (const auto& r : s["rows"]) sheet.rows.push_back(r.get<std::vector<std::string>>());
            sheets.push_back(std::move(sheet));
        }
        return sheets;
    }
};

// The expected score and issue counts come from compute_health_score on the scan's own fields, not
// from fixed numbers.
audit::HealthSummary health_of(const app::CrawlmereApp& a) {
    return audit::compute_health_score(a.pages.size(), a.robots_audit, a.broken_links, a.meta_rows,
                                       a.onpage_rows, a.speed_rows, a.image_issues);
}

// Text with every run of white space made one space.
std::string flat(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Only space, line feed and form feed count, so tabs survive; for example, "a \n\fb"
        // becomes "a b", and leading white space is dropped because out is empty.
        const bool space = c == ' ' || c == '\n' || c == '\f';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out.push_back(space ? ' ' : c);
    }
    return out;
}

// Pads a sheet row the reader widened to the sheet's width back to n cells.
std::vector<std::string> first(std::vector<std::string> row, std::size_t n) {
    // resize cuts extra trailing cells and pads missing ones with "", so the comparison sees
    // exactly n columns.
    row.resize(n);
    return row;
}

TEST_F(Reports, WorkbookHoldsTheOverviewAndEveryListInOrder) {
    app::CrawlmereApp a = sample_scan();
    ASSERT_TRUE(app::write_full_workbook(a, path("book.xlsx")).ok());
    const auto sheets = read_workbook(path("book.xlsx"));
    // The overview and six lists; no WordPress sheet, because the sample has no WordPress checks.
    ASSERT_EQ(sheets.size(), 7u);

    const std::vector<std::string> names = {
        "Overview",           "404 & Broken Links",     "Redirects (301-302)",
        "Title & Meta Audit", "On-Page & Course Rules", "Speed, URLs & Security",
        "Images (WebP, Alt, CLS)"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sheets[i].name, names[i]);
        EXPECT_EQ(sheets[i].types, std::vector<std::string>{"s"});  // counts are text cells too
        // "A2" means the header row stays frozen while the sheet scrolls.
        EXPECT_EQ(sheets[i].freeze, "A2");
    }

    const auto h = health_of(a);
    // At least one issue, so the three count rows are not all zero, where swapped rows would go
    // unnoticed.
    ASSERT_GT(h.critical + h.warnings + h.notices, 0u);
    // The target URL is trimmed of url_input's spaces; "Total URLs Checked" is pages_done (5), not
    // the three pages; healthy pages are ok_count.
    const Rows overview = {
        {"Metric", "Value"},
        {"Target URL", "https://shop.example/"},
        {"SEO Health Score (0-100)", std::to_string(h.score)},
        {"Critical Issues", std::to_string(h.critical)},
        {"Warnings", std::to_string(h.warnings)},
        {"Notices", std::to_string(h.notices)},
        {"Total URLs Checked", "5"},
        {"Healthy Pages (200 OK)", "3"},
        {"404 & Broken Links", "2"},
        {"Redirects (301/302)", "1"},
        {"Title & Meta Issues", "1"},  // the page without Open Graph tags does not count
        {"On-Page Issues", "2"},
        {"Speed & URL Hygiene Issues", "2"},
        {"Image Issues", "2"},
    };
    EXPECT_EQ(sheets[0].rows, overview);

    // Pairs each list sheet with its column set and its expected number of data rows; the meta
    // sheet has all three meta rows, although the overview counts one issue.
    struct ListSheet {
        const std::vector<std::string>& headers;
        std::size_t rows;
    };
    const ListSheet lists[] = {
        {export_::broken_links_csv_headers(), 2}, {export_::redirects_csv_headers(), 1},
        {export_::meta_audit_csv_headers(), 3},   {export_::onpage_csv_headers(), 3},
        {export_::speed_url_csv_headers(), 3},    {export_::image_audit_csv_headers(), 2},
    };
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(names[i + 1]);
        const Sheet& s = sheets[i + 1];
        // One header row plus the data rows.
        ASSERT_EQ(s.rows.size(), lists[i].rows + 1);
        EXPECT_EQ(first(s.rows[0], lists[i].headers.size()), lists[i].headers);
    }
    // The cells are the column set's cells, byte for byte.
    EXPECT_EQ(first(sheets[3].rows[2], 16), export_::meta_audit_csv_row(a.meta_rows[1]));
    // Column 5 is compared with the raw title, so no escaping may alter it.
    EXPECT_EQ(sheets[3].rows[2][5], a.meta_rows[1].title);
    EXPECT_EQ(first(sheets[5].rows[1], 14), export_::speed_url_csv_row(a.speed_rows[0]));
}

TEST_F(Reports, WordPressSheetComesLastAndOnlyWithChecks) {
    app::CrawlmereApp a;
    a.pages_done = 1;  // a scan whose only fetch failed
    a.wp_checks = {{"XML-RPC", wordpress::WpCheckStatus::Critical, "xmlrpc.php answers", "Block it"},
                   {"SEO plugin", wordpress::WpCheckStatus::Ok, "Yoast SEO", ""}};
    ASSERT_TRUE(app::write_full_workbook(a, path("wp.xlsx")).ok());
    const auto sheets = read_workbook(path("wp.xlsx"));
    // Eight sheets: the overview, the six lists and the WordPress sheet.
    ASSERT_EQ(sheets.size(), 8u);
    EXPECT_EQ(sheets[7].name, "WordPress SEO");
    const Rows wp = {{"Check", "Status", "Details", "Recommendation"},
                     {"XML-RPC", "Critical", "xmlrpc.php answers", "Block it"},
                     {"SEO plugin", "OK", "Yoast SEO", ""}};
    EXPECT_EQ(sheets[7].rows, wp);
    // Lists without rows give their header row alone.
    for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(sheets[i].rows.size(), 1u) << sheets[i].name;
}

// ---------------------------------------------------------------------------
// Executive report

TEST_F(Reports, ExecutiveReportOfASampleScan) {
    const app::CrawlmereApp a = sample_scan();
    const auto h = health_of(a);
    // The report's lines and sections are checked as data here, and later in the written PDF.
    const auto r = app::executive_report(a);
    const std::vector<std::string> summary = {
        "Target Website:   https://shop.example/  ",
        "Overall SEO Health Score: " + std::to_string(h.score) + "/100",
        "Pages Crawled: 3  |  Scan Duration: 12.3s  |  Total HTML: 1.5 KB",
        "Issue Breakdown: " + std::to_string(h.critical) + " Critical  |  " +
            std::to_string(h.warnings) + " Warnings  |  " + std::to_string(h.notices) + " Notices",
        "404/Broken: 2  |  Redirects: 1  |  Image Issues: 2  |  Live Sitemap Discrepancies: 1",
        "Generated by Orvane Crawlmere (orvane.example)",
    };
    EXPECT_EQ(r.summary_lines, summary);

    const std::vector<export_::ReportSection> sections = {
        {"1. Broken Links (404 / Errors)",
         {"[HTTP 404] https://shop.example/gone  (Found on: https://shop.example/a)",
          "[Timeout] https://shop.example/slow  (Found on: (Start URL))"}},
        {"2. Redirects, Chains & Loops",
         {"[301 -> 302 | 2 hop(s)] https://shop.example/old -> https://shop.example/b"}},
        {"3. Title, Meta & Social/OG Issues",
         {"https://shop.example/b | Title: Too Long | Desc: OK | OG: Complete | Fix: Shorten title "
          "by 12 chars (target <=60c)",
          // Healthy and unique, but without an Open Graph image.
          "https://shop.example/c | Title: OK | Desc: OK | OG: Missing/Partial | Fix: Healthy"}},
        {"4. On-Page & Canonical Conflicts",
         {"https://shop.example/b | H1: 2 | Canonical: Valid (Self) | Words: 420 | Inlinks: 2",
          "https://shop.example/c | H1: 1 | Canonical: Missing | Words: 420 | Inlinks: 2"}},
        {"5. Live robots.txt & sitemap.xml Audit",
         {"[Missing from Live Sitemap] https://shop.example/c \xE2\x80\x94 Crawled page is not in "
          "the live sitemap"}},
    };
    ASSERT_EQ(r.sections.size(), sections.size());  // no WordPress section
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(sections[i].heading);
        EXPECT_EQ(r.sections[i].heading, sections[i].heading);
        EXPECT_EQ(r.sections[i].lines, sections[i].lines);
    }

    // As the reader of the file sees it (wrapped lines joined): the title,
    // the trimmed website line, the summary and the sections.
    ASSERT_TRUE(app::write_executive_report(a, path("exec.pdf")).ok());
    // No 2>&1 here, so only the extracted text is compared.
    const std::string text = flat(export_test::run("pdftotext '" + path("exec.pdf") + "' -"));
    // One string runs from the title through the start of the score line, so these lines must
    // appear next to each other in this order.
    std::vector<std::string> wanted = {
        "Orvane Crawlmere \xE2\x80\x94 Executive SEO Audit Report Website: https://shop.example/ "
        "Target Website: https://shop.example/ Overall"};
    // The summary from its second line on, because the target line is covered by the string above.
    wanted.insert(wanted.end(), summary.begin() + 1, summary.end());
    for (const auto& s : sections) {
        wanted.push_back(s.heading);
        wanted.insert(wanted.end(), s.lines.begin(), s.lines.end());
    }
    // Both sides are flattened, so line wraps and page breaks in pdftotext's output do not matter;
    // each expected line need only appear somewhere.
    for (const auto& w : wanted) EXPECT_NE(text.find(flat(w)), std::string::npos) << w << "\n" << text;
}

TEST_F(Reports, ExecutiveSectionsListTheFirst25AfterTheirFilter) {
    app::CrawlmereApp a;
    // Thirty broken links, five more than a section lists.
    for (int i = 0; i < 30; ++i)
        a.broken_links.push_back({"https://shop.example/missing-" + std::to_string(i) + ".html",
                                  "HTTP 404", "https://shop.example/"});
    // Every other row is healthy with complete Open Graph tags.
    for (int i = 0; i < 60; ++i) {
        audit::MetaAuditRow m;
        m.url = "https://shop.example/m" + std::to_string(i);
        // Even rows are healthy and filtered out; odd rows lack a title and a description, leaving
        // m1, m3 … m59, that is 30 rows.
        const bool fine = i % 2 == 0;
        m.title_status = m.desc_status = fine ? audit::LengthStatus::Ok : audit::LengthStatus::Missing;
        m.og_title = m.og_description = m.og_image = "x";
        a.meta_rows.push_back(m);
    }
    for (int i = 0; i < 30; ++i)
        a.wp_checks.push_back({"Check " + std::to_string(i), wordpress::WpCheckStatus::Info, "d", "r"});

    const auto r = app::executive_report(a);
    // The summary still counts all 30 links, whatever the section shows.
    EXPECT_EQ(r.summary_lines[4].rfind("404/Broken: 30  |  ", 0), 0u) << r.summary_lines[4];
    // Six sections, because WordPress checks are present.
    ASSERT_EQ(r.sections.size(), 6u);
    const auto& broken = r.sections[0].lines;
    ASSERT_EQ(broken.size(), 25u);
    EXPECT_NE(broken.front().find("/missing-0.html"), std::string::npos);
    // The first 25 in input order: missing-0 through missing-24.
    EXPECT_NE(broken.back().find("/missing-24.html"), std::string::npos);
    const auto& meta = r.sections[2].lines;
    ASSERT_EQ(meta.size(), 25u);
    EXPECT_EQ(meta.front().rfind("https://shop.example/m1 |", 0), 0u);
    // The 25th odd index is 2 × 24 + 1 = 49, so the filtered list ends at m49.
    EXPECT_EQ(meta.back().rfind("https://shop.example/m49 |", 0), 0u);
    // The WordPress section has no limit.
    EXPECT_EQ(r.sections[5].heading, "6. WordPress SEO Health");
    ASSERT_EQ(r.sections[5].lines.size(), 30u);
    // A WordPress line shows status, name and details; the recommendation "r" is left out.
    EXPECT_EQ(r.sections[5].lines[29], "[Info] Check 29 \xE2\x80\x94 d");

    ASSERT_TRUE(app::write_executive_report(a, path("limit.pdf")).ok());
    const std::string text = app_test::pdf_text(path("limit.pdf"));
    EXPECT_NE(text.find("/missing-24.html"), std::string::npos);
    // The PDF shows the same cut: the 25th link is there, the 26th is not.
    EXPECT_EQ(text.find("/missing-25.html"), std::string::npos);
}

// The start URL failed: no pages, one broken link, a scan still running.
TEST_F(Reports, ExecutiveNoneLinesWhenAListYieldsNothing) {
    app::CrawlmereApp a;
    a.url_input = "https://down.example";
    a.broken_links = {{"https://down.example/", "Connection Error", "(Start URL)"}};
    const auto r = app::executive_report(a);
    // Zero seconds and zero bytes still print one decimal.
    EXPECT_EQ(r.summary_lines[2], "Pages Crawled: 0  |  Scan Duration: 0.0s  |  Total HTML: 0.0 KB");
    // Five sections, because there are no WordPress checks.
    ASSERT_EQ(r.sections.size(), 5u);
    // Every list but the broken links is empty, so each of those sections holds a single fixed
    // line.
    const std::vector<std::string> lines = {
        "[Connection Error] https://down.example/  (Found on: (Start URL))",
        "No internal redirects detected.",
        "All scanned pages have healthy titles, descriptions, and OG tags.",
        "No on-page or canonical issues detected.",
        "No robots.txt / live sitemap.xml discrepancies detected.",
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(r.sections[i].lines, std::vector<std::string>{lines[i]}) << r.sections[i].heading;
}

// A decimal-comma process locale must not reach the report's numbers.
TEST_F(Reports, ExecutiveNumbersIgnoreTheProcessLocale) {
    // The locale is built into the scratch folder with localedef, and LOCPATH points glibc at it;
    // build errors are hidden and show up as the setlocale failure below.
    const std::string locales = path("locales");
    export_test::run("mkdir -p '" + locales + "' && localedef -i de_DE -f UTF-8 '" + locales +
                          "/de_DE.UTF-8' >/dev/null 2>&1");
    ::setenv("LOCPATH", locales.c_str(), 1);
    // de_DE uses a decimal comma, so locale-dependent formatting would print 1,5.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "could not build the de_DE.UTF-8 locale (Debian package locales)";
    app::CrawlmereApp a = sample_scan();
    // Both numbers have a fractional part: 1.5 s, and 2560 / 1024 = 2.5 KB, so a comma would show
    // in each.
    a.scan_seconds = 1.5;
    a.total_bytes = 2560;
    const std::string line = app::executive_report(a).summary_lines[2];
    // The "C" locale and LOCPATH are restored before the check, so later tests in this process do
    // not run under de_DE.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    EXPECT_EQ(line, "Pages Crawled: 3  |  Scan Duration: 1.5s  |  Total HTML: 2.5 KB");
}

}  // namespace
