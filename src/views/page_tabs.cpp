/*
 * Turns the Title & Meta, On-page and Speed/URLs audit rows into what their tabs show and export.
 * Each filter_* function pairs a pill test with a search test and passes both to select_rows,
 * which yields the row indices. The tabs then hand those same indices to the *_csv builders
 * (through rows_at) and to the *_pdf builders (through one_section), so an export holds only the
 * rows that passed. Cell helpers return a CellContent made of text, optional pill colours and an
 * optional note. show_cell is the one place a CellContent becomes a Cell call.
 */
#include "views/page_tabs.h"

#include "app/widget_text.h"
#include "common/text.h"
#include "export/columns.h"
#include "views/row_filter.h"

namespace views {

namespace {

using audit::LengthStatus;
using audit::MetaAuditRow;
using audit::OnPageAuditRow;
using audit::SpeedUrlAuditRow;

std::string num(std::uint64_t n) { return std::to_string(n); }

// The separator goes only between parts, so an empty vector gives an empty string. For example,
// {"a", "b"} joined with ", " gives "a, b".
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

// These three build the CellContent shapes that show_cell tells apart: text only, text with
// colours, and text with colours and a note.
CellContent label(std::string text) { return {std::move(text), std::nullopt, std::nullopt}; }

CellContent pill(std::string text, PillColours colours) {
    return {std::move(text), colours, std::nullopt};
}

CellContent noted(std::string text, PillColours colours, std::string note) {
    return {std::move(text), colours, std::move(note)};
}

// Used as the first header line of every PDF here, counting the indices that were exported rather
// than all rows.
std::string count_line(std::size_t n) { return "Matching Pages: " + std::to_string(n); }

// ---- Title & Meta ----

bool either_status(const MetaAuditRow& row, LengthStatus s) {
    // A row whose title and description both have status s still counts once, both in the counters
    // and in the filter.
    return row.title_status == s || row.desc_status == s;
}

PillColours length_colours(LengthStatus s) {
    // Ok, and any value not listed, leaves the switch and ends at green.
    switch (s) {
        case LengthStatus::Missing: return app::kPillRed;
        case LengthStatus::TooShort: return app::kPillAmber;
        case LengthStatus::TooLong: return app::kPillOrange;
        case LengthStatus::Ok: break;
    }
    return app::kPillGreen;
}

CellContent length_pill(LengthStatus status, std::uint64_t chars, std::uint64_t words, bool dup) {
    // For example, a duplicated title with 72 characters and 9 words gives "<label> (72c/9w) DUP",
    // coloured by length_colours.
    return pill(std::string(audit::label(status)) + " (" + num(chars) + "c/" + num(words) + "w)" +
                    (dup ? " DUP" : ""),
                length_colours(status));
}

// "{label} {chars}c/{words}w{ DUP}", the inside of a PDF line's brackets.
std::string length_summary(LengthStatus status, std::uint64_t chars, std::uint64_t words,
                           bool dup) {
    // This holds the same pieces as length_pill but without parentheses, for example "<label>
    // 72c/9w DUP".
    return std::string(audit::label(status)) + " " + num(chars) + "c/" + num(words) + "w" +
           (dup ? " DUP" : "");
}

}  // namespace

void show_cell(Cell& cell, const CellContent& c) {
    // A note is only drawn with a pill, so a CellContent that has a note but no colours is shown
    // as a plain label.
    if (!c.pill) cell.label(c.text);
    else if (c.note) cell.pill_with_note(c.text, *c.pill, *c.note);
    else cell.pill(c.text, *c.pill);
}

// ---------------------------------------------------------------------------
// Title & Meta

MetaCounts count_meta_rows(std::span<const MetaAuditRow> rows) {
    // The length and duplicate counters reuse meta_filter_passes, so each number equals the rows
    // its filter pill keeps when there is no search. One row can add to several counters. Each
    // bool adds 0 or 1.
    MetaCounts c;
    for (const MetaAuditRow& r : rows) {
        c.missing += meta_filter_passes(r, app::MetaFilter::Missing);
        c.too_short += meta_filter_passes(r, app::MetaFilter::TooShort);
        c.too_long += meta_filter_passes(r, app::MetaFilter::TooLong);
        c.duplicates += meta_filter_passes(r, app::MetaFilter::Duplicates);
        c.missing_social += r.og_incomplete();
        c.healthy += !r.has_issue();
    }
    return c;
}

std::vector<CounterPill> meta_counter_pills(const MetaCounts& c) {
    // The colours for Missing, Too Short and Too Long match length_colours, so a counter has the
    // same colour as the status pills it counts in the table.
    return {{"Missing: " + num(c.missing), app::kPillRed},
            {"Too Short: " + num(c.too_short), app::kPillAmber},
            {"Too Long: " + num(c.too_long), app::kPillOrange},
            {"Duplicates: " + num(c.duplicates), app::kPillPurple},
            {"Missing Social/OG: " + num(c.missing_social), app::kPillBlue},
            {"Healthy: " + num(c.healthy), app::kPillGreen}};
}

bool meta_filter_passes(const MetaAuditRow& row, app::MetaFilter filter) {
    // AllPages, and any value not listed, lets every row through.
    switch (filter) {
        case app::MetaFilter::IssuesOnly: return row.has_issue();
        case app::MetaFilter::Missing: return either_status(row, LengthStatus::Missing);
        case app::MetaFilter::TooShort: return either_status(row, LengthStatus::TooShort);
        case app::MetaFilter::TooLong: return either_status(row, LengthStatus::TooLong);
        case app::MetaFilter::Duplicates: return row.dup_title || row.dup_desc;
        case app::MetaFilter::MissingSocial: return row.og_incomplete();
        case app::MetaFilter::AllPages: break;
    }
    return true;
}

// The search looks at the URL, the title and the description, so a page can match on text that the
// table shows truncated.
bool meta_search_matches(std::string_view query, const MetaAuditRow& row) {
    return field_contains(row.url, query) || field_contains(row.title, query) ||
           field_contains(row.meta_description, query);
}

std::vector<std::size_t> filter_meta_rows(std::span<const MetaAuditRow> rows,
                                          app::MetaFilter filter, std::string_view query) {
    // The lambdas capture the filter and query by value and pass them to select_rows. The indices
    // it returns are what the tab shows and exports.
    const auto pill = [filter](const MetaAuditRow& r) { return meta_filter_passes(r, filter); };
    const auto search = [query](const MetaAuditRow& r) { return meta_search_matches(query, r); };
    return select_rows(rows, pill, search);
}

CellContent meta_title_status_pill(const MetaAuditRow& row) {
    return length_pill(row.title_status, row.title_chars, row.title_words, row.dup_title);
}

CellContent meta_desc_status_pill(const MetaAuditRow& row) {
    return length_pill(row.desc_status, row.desc_chars, row.desc_words, row.dup_desc);
}

CellContent meta_og_pill(const MetaAuditRow& row) {
    // For example, a title and an image without a description give "Partial OG". Only all three
    // fields present gives green, and none present gives red.
    const bool t = !row.og_title.empty();
    const bool d = !row.og_description.empty();
    const bool i = !row.og_image.empty();
    if (t && d && i) return pill("OG Complete", app::kPillGreen);
    if (!t && !d && !i) return pill("No OG", app::kPillRed);
    return pill("Partial OG", app::kPillAmber);
}

std::string meta_text_or_none(const std::string& text) {
    // Both the table cells and the PDF lines use this, so an empty field reads "(none)" in both.
    return text.empty() ? std::string("(none)") : text;
}

std::string meta_pdf_line(const MetaAuditRow& row) {
    // This gives "URL: <url> | Title [<summary>]: <title> | Desc [<summary>]: <desc> | Fix:
    // <fix>". The fix text is the same one the table's last column shows.
    return "URL: " + row.url + " | Title [" +
           length_summary(row.title_status, row.title_chars, row.title_words, row.dup_title) +
           "]: " + meta_text_or_none(row.title) + " | Desc [" +
           length_summary(row.desc_status, row.desc_chars, row.desc_words, row.dup_desc) +
           "]: " + meta_text_or_none(row.meta_description) +
           " | Fix: " + export_::suggested_meta_fix(row);
}

CsvTable meta_csv(std::span<const MetaAuditRow> rows, std::span<const std::size_t> shown) {
    return {"title-meta-audit.csv", export_::meta_audit_csv_headers(),
            export_::meta_audit_csv_rows(rows_at(rows, shown))};
}

PdfReport meta_pdf(std::span<const MetaAuditRow> rows, std::span<const std::size_t> shown) {
    // The second header line is a literal; it is not read from the audit's length rules.
    return {"title-meta-audit.pdf",
            "Title & Meta Description Audit Report",
            {count_line(shown.size()),
             "Target: Title 30-60 chars (3+ words) | Meta Description 70-160 chars (8+ words) | "
             "Unique per page"},
            one_section("Page Audit Results", rows, shown, meta_pdf_line)};
}

// ---------------------------------------------------------------------------
// On-page

bool onpage_search_matches(std::string_view query, const OnPageAuditRow& row) {
    // The On-page search looks at the page URL and the canonical URL only.
    return field_contains(row.url, query) || field_contains(row.canonical, query);
}

std::vector<std::size_t> filter_onpage_rows(std::span<const OnPageAuditRow> rows,
                                            bool issues_only, std::string_view query) {
    const auto pill = [issues_only](const OnPageAuditRow& r) {
        // When issues_only is false, every row passes and only the search narrows the list.
        return !issues_only || r.has_issue();
    };
    const auto search = [query](const OnPageAuditRow& r) { return onpage_search_matches(query, r); };
    return select_rows(rows, pill, search);
}

CellContent onpage_h1_cell(const OnPageAuditRow& row) {
    // For example, two H1s with a skipped level give "2 H1 (Skip)" in red. Zero H1s are also red.
    // Only exactly one H1 with no skip is green.
    std::string text = num(row.h1_count) + (row.heading_skip ? " H1 (Skip)" : " H1");
    const bool bad = row.h1_count != 1 || row.heading_skip;
    return pill(std::move(text), bad ? app::kPillRed : app::kPillGreen);
}

CellContent onpage_canonical_cell(const OnPageAuditRow& row) {
    using audit::CanonicalStatus;
    // The colour starts at red, so Missing, PointsToError and PointsToNoindex keep it. Only
    // ValidSelf is green.
    PillColours colours = app::kPillRed;
    switch (row.canonical_status) {
        case CanonicalStatus::ValidSelf: colours = app::kPillGreen; break;
        case CanonicalStatus::Mismatched:
        case CanonicalStatus::PointsToRedirect: colours = app::kPillAmber; break;
        case CanonicalStatus::Missing:
        case CanonicalStatus::PointsToError:
        case CanonicalStatus::PointsToNoindex: break;
    }
    std::string text(audit::label(row.canonical_status));
    // The canonical URL goes into the note only when the page declares one.
    if (row.canonical.empty()) return pill(std::move(text), colours);
    return noted(std::move(text), colours, "Canonical: " + row.canonical);
}

CellContent onpage_content_cell(const OnPageAuditRow& row) {
    const std::string words = num(row.word_count);
    // Duplicate content is checked before thin content. A page that is both, with 120 words, shows
    // "Dup (120w)" in red, and its note names the page it duplicates.
    if (row.dup_content)
        return noted("Dup (" + words + "w)", app::kPillRed,
                     "Duplicate body content of: " + row.duplicate_of);
    if (row.thin) return pill("Thin (" + words + "w)", app::kPillAmber);
    return pill(words + "w OK", app::kPillGreen);
}

CellContent onpage_https_cell(const OnPageAuditRow& row) {
    // Plain HTTP wins over the mixed count. An HTTPS page with 3 mixed resources shows "3 Mixed".
    if (row.is_http) return pill("HTTP", app::kPillRed);
    if (row.mixed_content_count > 0)
        return pill(num(row.mixed_content_count) + " Mixed", app::kPillRed);
    return pill("HTTPS OK", app::kPillGreen);
}

CellContent onpage_schema_cell(const OnPageAuditRow& row) {
    // With errors, the type list is cut to 14 characters to leave room for " (!n)". Without errors
    // it gets 18 characters, and the full list goes into the note. The error notes list one error
    // per line.
    const std::string types = join(row.schema_types, ", ");
    const bool has_types = !row.schema_types.empty();
    const bool has_errors = !row.schema_errors.empty();
    if (has_types && has_errors)
        return noted(app::truncate_text(types, 14) + " (!" + num(row.schema_errors.size()) + ")",
                     app::kPillRed, join(row.schema_errors, "\n"));
    if (has_types) return noted(app::truncate_text(types, 18), app::kPillGreen, types);
    if (has_errors) return noted("Invalid JSON-LD", app::kPillRed, join(row.schema_errors, "\n"));
    return pill("No Schema", app::kPillAmber);
}

CellContent onpage_hreflang_cell(const OnPageAuditRow& row) {
    // A page without hreflang shows an em dash, even if hreflang_issues has entries.
    if (row.hreflang_count == 0) return label("\u2014");
    if (!row.hreflang_issues.empty())
        return noted(num(row.hreflang_count) + " (!" + num(row.hreflang_issues.size()) + ")",
                     app::kPillRed, join(row.hreflang_issues, "\n"));
    return pill(num(row.hreflang_count) + " langs", app::kPillGreen);
}

CellContent onpage_generic_anchors_cell(const OnPageAuditRow& row) {
    // A count of zero is a plain label rather than a pill.
    if (row.generic_anchor_count > 0)
        return pill(num(row.generic_anchor_count) + " generic", app::kPillAmber);
    return label("0");
}

std::string onpage_pdf_line(const OnPageAuditRow& row) {
    // The PDF writes "None" where no schema types were found, instead of an empty field.
    const std::string schema = row.schema_types.empty() ? "None" : join(row.schema_types, ", ");
    return row.url + " | H1: " + num(row.h1_count) +
           " (Skip: " + (row.heading_skip ? "true" : "false") +
           ") | Canon: " + std::string(audit::label(row.canonical_status)) +
           " | Words: " + num(row.word_count) + " | Schema: " + schema +
           " | Mixed: " + num(row.mixed_content_count) +
           " | GenericAnchors: " + num(row.generic_anchor_count) + " | Inlinks: " + num(row.inlinks);
}

CsvTable onpage_csv(std::span<const OnPageAuditRow> rows, std::span<const std::size_t> shown) {
    return {"onpage-audit.csv", export_::onpage_csv_headers(),
            export_::onpage_csv_rows(rows_at(rows, shown))};
}

PdfReport onpage_pdf(std::span<const OnPageAuditRow> rows, std::span<const std::size_t> shown) {
    return {"onpage-technical-audit.pdf", "On-Page & Technical SEO Course Rules Audit",
            {count_line(shown.size())},
            one_section("On-Page Results", rows, shown, onpage_pdf_line)};
}

// ---------------------------------------------------------------------------
// Speed/URLs

bool speed_search_matches(std::string_view query, const SpeedUrlAuditRow& row) {
    // The Speed/URLs search looks at the page URL only.
    return field_contains(row.url, query);
}

std::vector<std::size_t> filter_speed_rows(std::span<const SpeedUrlAuditRow> rows,
                                           bool issues_only, std::string_view query) {
    const auto pill = [issues_only](const SpeedUrlAuditRow& r) {
        return !issues_only || r.has_issue();
    };
    const auto search = [query](const SpeedUrlAuditRow& r) { return speed_search_matches(query, r); };
    return select_rows(rows, pill, search);
}

CellContent speed_time_cell(const SpeedUrlAuditRow& row) {
    // The slow flag alone picks red or green; the response time itself is not compared here.
    return pill(num(row.response_ms) + " ms", row.slow ? app::kPillRed : app::kPillGreen);
}

CellContent speed_size_cell(const SpeedUrlAuditRow& row) {
    // A page flagged heavy is amber; every other page is neutral, not green.
    return pill(text::format_fixed(row.html_size_kb, 1) + " KB",
                row.heavy ? app::kPillAmber : app::kPillNeutral);
}

CellContent speed_hygiene_cell(const SpeedUrlAuditRow& row) {
    if (row.url_issues.empty()) return pill("Clean URL", app::kPillGreen);
    // All URL issues are joined, then cut to 24 characters so the pill stays narrow.
    return pill(app::truncate_text(join(row.url_issues, ", "), 24), app::kPillAmber);
}

CellContent speed_depth_cell(const SpeedUrlAuditRow& row) {
    // Depths 0 to 3 are blue and 4 or more are amber, so "D4" is the first amber value.
    return pill("D" + num(row.depth), row.depth < 4 ? app::kPillBlue : app::kPillAmber);
}

CellContent speed_links_cell(const SpeedUrlAuditRow& row) {
    // Orphan is checked before dead-end. The dead-end text writes its outlink count as a fixed
    // "0".
    if (row.orphan)
        return pill(num(row.inlinks) + " / " + num(row.outlinks) + " Orphan", app::kPillAmber);
    if (row.dead_end) return pill(num(row.inlinks) + " / 0 Dead-End", app::kPillAmber);
    return label(num(row.inlinks) + " / " + num(row.outlinks));
}

CellContent speed_viewport_cell(const SpeedUrlAuditRow& row) {
    return row.has_viewport ? pill("OK", app::kPillGreen) : pill("Missing", app::kPillRed);
}

CellContent speed_security_cell(const SpeedUrlAuditRow& row) {
    // Missing one header or both gives amber, never red.
    if (row.hsts && row.x_content_type_options) return pill("HSTS + XCTO", app::kPillGreen);
    if (row.hsts) return pill("HSTS only", app::kPillAmber);
    if (row.x_content_type_options) return pill("XCTO only", app::kPillAmber);
    return pill("None", app::kPillAmber);
}

CellContent speed_cwv_cell(const SpeedUrlAuditRow& row) {
    const std::uint64_t blocking = row.render_blocking_scripts;
    const std::uint64_t not_lazy = row.images_not_lazy;
    // Any render-blocking script makes the pill red. When only non-lazy images remain it is amber.
    // For example, 0 blocking and 3 non-lazy give "0 blk / 3 no-lazy" in amber, with both counts
    // on two lines of the note.
    if (blocking == 0 && not_lazy == 0) return pill("CWV OK", app::kPillGreen);
    return noted(num(blocking) + " blk / " + num(not_lazy) + " no-lazy",
                 blocking > 0 ? app::kPillRed : app::kPillAmber,
                 num(blocking) + " render-blocking <script> in <head> (add defer/async)\n" +
                     num(not_lazy) + " below-the-fold <img> missing loading=\"lazy\"");
}

std::string speed_pdf_line(const SpeedUrlAuditRow& row) {
    // The PDF line writes "OK" for hygiene when the row has no URL issues.
    const std::string hygiene = row.url_issues.empty() ? "OK" : join(row.url_issues, ", ");
    return row.url + " | " + num(row.response_ms) + "ms | " +
           text::format_fixed(row.html_size_kb, 1) + "KB | URL: " + hygiene +
           " | In: " + num(row.inlinks) + " Out: " + num(row.outlinks) +
           " | Viewport: " + (row.has_viewport ? "OK" : "Missing") +
           " | HSTS: " + (row.hsts ? "Yes" : "No");
}

CsvTable speed_csv(std::span<const SpeedUrlAuditRow> rows, std::span<const std::size_t> shown) {
    return {"speed-urls-security.csv", export_::speed_url_csv_headers(),
            export_::speed_url_csv_rows(rows_at(rows, shown))};
}

PdfReport speed_pdf(std::span<const SpeedUrlAuditRow> rows, std::span<const std::size_t> shown) {
    // Unlike the Title & Meta report, this one has only the count line as its header.
    return {"speed-urls-security.pdf", "Speed, URL Hygiene & Security Headers Report",
            {count_line(shown.size())}, one_section("Page Results", rows, shown, speed_pdf_line)};
}

}  // namespace views
