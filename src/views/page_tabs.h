#pragma once
// What the Title & Meta, On-page and Speed/URLs tabs decide, apart from
// drawing: which rows they show, their counters, the texts and colours of
// their cells, and the contents of their exports. Queries are made with
// make_query (views/row_filter.h); row lists are positions in the source list.
//
// Every issue verdict comes from the rows' own predicates (has_issue,
// og_incomplete), evaluated on the rows' current fields whenever the rows
// change (views/tab_rows.h keeps the results in between): flags corrected
// after the crawl show at once in the counters and the filters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "audit/rows.h"
#include "views/tab_frame.h"

namespace views {

// What one table cell shows: a plain label (no pill colours), or a pill,
// followed by an empty label carrying the hover note when there is one.
struct CellContent {
    std::string text;
    std::optional<PillColours> pill;
    std::optional<std::string> note;

    friend bool operator==(const CellContent& a, const CellContent& b) {
        const bool same_pill = a.pill.has_value() == b.pill.has_value() &&
                               (!a.pill || (a.pill->text == b.pill->text &&
                                            a.pill->fill == b.pill->fill));
        return a.text == b.text && same_pill && a.note == b.note;
    }
};

// Draws content into the cell with the cell kinds of the frame.
void show_cell(Cell& cell, const CellContent& content);

// ---------------------------------------------------------------------------
// Title & Meta

// The six counters, each over the whole list (kept between frames with the
// tab's rows, hence defined with the caches).
using MetaCounts = app::MetaCounts;
MetaCounts count_meta_rows(std::span<const audit::MetaAuditRow> rows);
// "Missing: {}" red, "Too Short: {}" amber, "Too Long: {}" orange,
// "Duplicates: {}" purple, "Missing Social/OG: {}" blue, "Healthy: {}" green.
std::vector<CounterPill> meta_counter_pills(const MetaCounts& counts);

// Missing, Too Short and Too Long keep rows whose title or description has
// that status; Duplicates either duplicate flag; Issues Only has_issue;
// Missing Social/OG og_incomplete; All Pages every row.
bool meta_filter_passes(const audit::MetaAuditRow& row, app::MetaFilter filter);
// Searched in the order url, title, meta_description.
bool meta_search_matches(std::string_view query, const audit::MetaAuditRow& row);
std::vector<std::size_t> filter_meta_rows(std::span<const audit::MetaAuditRow> rows,
                                          app::MetaFilter filter, std::string_view query);

// "{status} ({chars}c/{words}w)" with " DUP" for a duplicate, coloured by
// the status alone.
CellContent meta_title_status_pill(const audit::MetaAuditRow& row);
CellContent meta_desc_status_pill(const audit::MetaAuditRow& row);
// "OG Complete" green, "No OG" red, "Partial OG" amber.
CellContent meta_og_pill(const audit::MetaAuditRow& row);
// The Title and Meta Description cells: the text, or "(none)" when empty.
std::string meta_text_or_none(const std::string& text);

// "URL: {} | Title [{} {}c/{}w{}]: {} | Desc [{} {}c/{}w{}]: {} | Fix: {}"
std::string meta_pdf_line(const audit::MetaAuditRow& row);
CsvTable meta_csv(std::span<const audit::MetaAuditRow> rows, std::span<const std::size_t> shown);
PdfReport meta_pdf(std::span<const audit::MetaAuditRow> rows, std::span<const std::size_t> shown);

// ---------------------------------------------------------------------------
// On-page

// Searched in the order url, canonical.
bool onpage_search_matches(std::string_view query, const audit::OnPageAuditRow& row);
std::vector<std::size_t> filter_onpage_rows(std::span<const audit::OnPageAuditRow> rows,
                                            bool issues_only, std::string_view query);

// The cells of columns 2 to 8, by the first rule that applies.
CellContent onpage_h1_cell(const audit::OnPageAuditRow& row);
CellContent onpage_canonical_cell(const audit::OnPageAuditRow& row);
CellContent onpage_content_cell(const audit::OnPageAuditRow& row);
CellContent onpage_https_cell(const audit::OnPageAuditRow& row);
CellContent onpage_schema_cell(const audit::OnPageAuditRow& row);
CellContent onpage_hreflang_cell(const audit::OnPageAuditRow& row);
CellContent onpage_generic_anchors_cell(const audit::OnPageAuditRow& row);

// "{url} | H1: {} (Skip: true|false) | Canon: {} | Words: {} | Schema: {} |
// Mixed: {} | GenericAnchors: {} | Inlinks: {}"
std::string onpage_pdf_line(const audit::OnPageAuditRow& row);
CsvTable onpage_csv(std::span<const audit::OnPageAuditRow> rows,
                    std::span<const std::size_t> shown);
PdfReport onpage_pdf(std::span<const audit::OnPageAuditRow> rows,
                     std::span<const std::size_t> shown);

// ---------------------------------------------------------------------------
// Speed/URLs

// Only the URL is searched.
bool speed_search_matches(std::string_view query, const audit::SpeedUrlAuditRow& row);
std::vector<std::size_t> filter_speed_rows(std::span<const audit::SpeedUrlAuditRow> rows,
                                           bool issues_only, std::string_view query);

CellContent speed_time_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_size_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_hygiene_cell(const audit::SpeedUrlAuditRow& row);
// The Links (In / Out) cell holds the depth pill, then the links.
CellContent speed_depth_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_links_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_viewport_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_security_cell(const audit::SpeedUrlAuditRow& row);
CellContent speed_cwv_cell(const audit::SpeedUrlAuditRow& row);

// "{url} | {}ms | {:.1}KB | URL: {} | In: {} Out: {} | Viewport: {} | HSTS: {}"
std::string speed_pdf_line(const audit::SpeedUrlAuditRow& row);
CsvTable speed_csv(std::span<const audit::SpeedUrlAuditRow> rows,
                   std::span<const std::size_t> shown);
PdfReport speed_pdf(std::span<const audit::SpeedUrlAuditRow> rows,
                    std::span<const std::size_t> shown);

}  // namespace views
