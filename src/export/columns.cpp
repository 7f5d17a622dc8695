/*
 * Turns crawl and audit records into CSV rows of text, one row per record, with cells in the same
 * order as the header list of the same report. Each report has a headers function, a row function
 * for one record, and two rows overloads: one over a span of pointers and one over a span of
 * records, both routed through build. Flags become "Yes"/"No" or report words, counts become
 * decimal text, and lists are joined with a placeholder when empty. Changing a row's cells means
 * changing its headers to match, and the other way round.
 */
#include "export/columns.h"

#include <cstdint>

#include "common/text.h"

namespace export_ {

namespace {

std::string yes_no(bool flag) { return flag ? "Yes" : "No"; }

// Plain decimal from std::to_string, with no digit grouping.
std::string num(std::uint64_t n) { return std::to_string(n); }

// The separator goes only between parts: no parts gives "", and one part gives that part
// unchanged.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

// An empty list shows the placeholder instead of an empty cell; for example, no schema types gives
// "None".
std::string join_or(const std::vector<std::string>& parts, std::string_view sep,
                    std::string_view when_empty) {
    return parts.empty() ? std::string(when_empty) : join(parts, sep);
}

// How far chars goes past limit, held at 0 so the unsigned subtraction cannot wrap: 72 against 60
// gives 12, and 50 against 60 gives 0.
std::uint64_t excess(std::uint64_t chars, std::uint64_t limit) {
    return chars > limit ? chars - limit : 0;
}

// Pointer form: each pointer is dereferenced, so each one must point to a record. Rows come out in
// span order, with exactly one reserved per record.
template <class T, class F>
std::vector<CsvRow> build(std::span<const T* const> records, F row_of) {
    std::vector<CsvRow> out;
    out.reserve(records.size());
    for (const T* r : records) out.push_back(row_of(*r));
    return out;
}

// Same as the pointer form, but over records laid out in a span.
template <class T, class F>
std::vector<CsvRow> build(std::span<const T> records, F row_of) {
    std::vector<CsvRow> out;
    out.reserve(records.size());
    for (const T& r : records) out.push_back(row_of(r));
    return out;
}

}  // namespace

// Each headers list is a function-local static, built once on first call and returned by
// reference, so the reference stays valid for the rest of the program.
const std::vector<std::string>& broken_links_csv_headers() {
    static const std::vector<std::string> h = {"Status", "Broken URL", "Found On (Source Page)"};
    return h;
}

const std::vector<std::string>& redirects_csv_headers() {
    static const std::vector<std::string> h = {"Status Chain",  "Hops",
                                               "Type",          "Requested URL",
                                               "Final Destination URL", "Found On"};
    return h;
}

// Sixteen columns, in the order of the cells in meta_audit_csv_row.
const std::vector<std::string>& meta_audit_csv_headers() {
    static const std::vector<std::string> h = {
        "Page URL",          "Title Status",          "Duplicate Title",   "Title Chars",
        "Title Words",       "Title Text",            "Description Status", "Duplicate Description",
        "Description Chars", "Description Words",     "Description Text",  "OG Title",
        "OG Description",    "OG Image",              "Twitter Card",      "Suggested Fix"};
    return h;
}

// Seventeen columns, in the order of the cells in onpage_csv_row.
const std::vector<std::string>& onpage_csv_headers() {
    static const std::vector<std::string> h = {
        "Page URL",          "H1 Count",         "Headings",         "Canonical Status",
        "Canonical URL",     "Indexability",     "Word Count",       "Soft 404 / Thin",
        "Duplicate Content", "Protocol",         "Mixed Content Count", "Schema.org Types",
        "Schema Validation", "Hreflang Tags",    "Hreflang Issues",  "Generic Anchors",
        "Internal Inlinks"};
    return h;
}

// Fourteen columns, in the order of the cells in speed_url_csv_row.
const std::vector<std::string>& speed_url_csv_headers() {
    static const std::vector<std::string> h = {
        "Page URL",          "Response Time (ms)", "HTML Size (KB)",  "URL Hygiene",
        "Internal Inlinks",  "Internal Outlinks",  "Crawl Depth",     "Orphan Page",
        "Dead-End Page",     "Mobile Viewport",    "HSTS Header",     "X-Content-Type-Options",
        "Blocking Head Scripts", "Missing Lazy Images"};
    return h;
}

// Seven columns, in the order of the cells in image_audit_csv_row.
const std::vector<std::string>& image_audit_csv_headers() {
    static const std::vector<std::string> h = {"Format",   "Non-WebP",  "Alt Text",
                                               "Dimensions (CLS)", "Page URL", "Image URL",
                                               "Recommendation"};
    return h;
}

const std::vector<std::string>& wp_checks_csv_headers() {
    static const std::vector<std::string> h = {"Check", "Status", "Details", "Recommendation"};
    return h;
}

CsvRow broken_link_csv_row(const crawler::BrokenLink& link) {
    return {link.status, link.url, link.found_on};
}

CsvRow redirect_csv_row(const crawler::RedirectLink& r) {
    // A loop is reported as a loop whatever its hop count. Otherwise 0 or 1 hops is "Single
    // Redirect" and 2 or more is "Redirect Chain"; for example, 3 hops with no loop gives
    // "Redirect Chain".
    const char* type = r.is_loop ? "Redirect Loop" : r.hops < 2 ? "Single Redirect" : "Redirect Chain";
    return {r.chain, num(r.hops), type, r.requested, r.final_url, r.found_on};
}

// The last cell is worked out from this same row by suggested_meta_fix, not read from a field.
CsvRow meta_audit_csv_row(const audit::MetaAuditRow& r) {
    return {r.url,
            std::string(audit::label(r.title_status)),
            yes_no(r.dup_title),
            num(r.title_chars),
            num(r.title_words),
            r.title,
            std::string(audit::label(r.desc_status)),
            yes_no(r.dup_desc),
            num(r.desc_chars),
            num(r.desc_words),
            r.meta_description,
            r.og_title,
            r.og_description,
            r.og_image,
            r.twitter_card,
            suggested_meta_fix(r)};
}

// With issues, the cell lists them joined by "; ". Without issues it reads "Valid" when the page
// had hreflang tags and "None" when it had none; for example, a count of 2 with no issues gives
// "Valid".
CsvRow onpage_csv_row(const audit::OnPageAuditRow& r) {
    std::string hreflang_issues;
    if (!r.hreflang_issues.empty()) {
        hreflang_issues = join(r.hreflang_issues, "; ");
    } else {
        hreflang_issues = r.hreflang_count > 0 ? "Valid" : "None";
    }
    // The duplicate-content cell names the page duplicated, as "Duplicate (" plus duplicate_of
    // plus ")". Empty schema errors read "Valid", and empty schema types read "None".
    return {r.url,
            num(r.h1_count),
            r.heading_skip ? "Skipped" : "OK",
            std::string(audit::label(r.canonical_status)),
            r.canonical,
            r.noindex ? "noindex" : "indexable",
            num(r.word_count),
            r.thin ? "Thin (<100w)" : "OK",
            r.dup_content ? "Duplicate (" + r.duplicate_of + ")" : "Unique",
            r.is_http ? "HTTP" : "HTTPS",
            num(r.mixed_content_count),
            join_or(r.schema_types, ", ", "None"),
            join_or(r.schema_errors, "; ", "Valid"),
            num(r.hreflang_count),
            std::move(hreflang_issues),
            num(r.generic_anchor_count),
            num(r.inlinks)};
}

// The HTML size is printed with one decimal place by text::format_fixed, and an empty list of URL
// issues reads "OK".
CsvRow speed_url_csv_row(const audit::SpeedUrlAuditRow& r) {
    return {r.url,
            num(r.response_ms),
            text::format_fixed(r.html_size_kb, 1),
            join_or(r.url_issues, "; ", "OK"),
            num(r.inlinks),
            num(r.outlinks),
            num(r.depth),
            yes_no(r.orphan),
            yes_no(r.dead_end),
            r.has_viewport ? "OK" : "Missing",
            yes_no(r.hsts),
            yes_no(r.x_content_type_options),
            num(r.render_blocking_scripts),
            num(r.images_not_lazy)};
}

// The two "Missing"/"OK" cells report the alt text and the width and height attributes, which the
// header labels as CLS.
CsvRow image_audit_csv_row(const images::ImageAuditIssue& i) {
    return {i.format,
            yes_no(i.legacy_format),
            i.missing_alt ? "Missing" : "OK",
            i.missing_dimensions ? "Missing" : "OK",
            i.page_url,
            i.image_url,
            i.recommendation};
}

CsvRow wp_check_csv_row(const wordpress::WpCheckItem& w) {
    return {w.check, std::string(wordpress::label(w.status)), w.details, w.recommendation};
}

// Each report has two overloads that give the same rows: one for a span of pointers to records and
// one for a span of records.
std::vector<CsvRow> broken_links_csv_rows(std::span<const crawler::BrokenLink* const> links) {
    return build(links, broken_link_csv_row);
}
std::vector<CsvRow> broken_links_csv_rows(std::span<const crawler::BrokenLink> links) {
    return build(links, broken_link_csv_row);
}
std::vector<CsvRow> redirects_csv_rows(std::span<const crawler::RedirectLink* const> redirects) {
    return build(redirects, redirect_csv_row);
}
std::vector<CsvRow> redirects_csv_rows(std::span<const crawler::RedirectLink> redirects) {
    return build(redirects, redirect_csv_row);
}
std::vector<CsvRow> meta_audit_csv_rows(std::span<const audit::MetaAuditRow* const> rows) {
    return build(rows, meta_audit_csv_row);
}
std::vector<CsvRow> meta_audit_csv_rows(std::span<const audit::MetaAuditRow> rows) {
    return build(rows, meta_audit_csv_row);
}
std::vector<CsvRow> onpage_csv_rows(std::span<const audit::OnPageAuditRow* const> rows) {
    return build(rows, onpage_csv_row);
}
std::vector<CsvRow> onpage_csv_rows(std::span<const audit::OnPageAuditRow> rows) {
    return build(rows, onpage_csv_row);
}
std::vector<CsvRow> speed_url_csv_rows(std::span<const audit::SpeedUrlAuditRow* const> rows) {
    return build(rows, speed_url_csv_row);
}
std::vector<CsvRow> speed_url_csv_rows(std::span<const audit::SpeedUrlAuditRow> rows) {
    return build(rows, speed_url_csv_row);
}
std::vector<CsvRow> image_audit_csv_rows(std::span<const images::ImageAuditIssue* const> issues) {
    return build(issues, image_audit_csv_row);
}
std::vector<CsvRow> image_audit_csv_rows(std::span<const images::ImageAuditIssue> issues) {
    return build(issues, image_audit_csv_row);
}
std::vector<CsvRow> wp_checks_csv_rows(std::span<const wordpress::WpCheckItem* const> items) {
    return build(items, wp_check_csv_row);
}
std::vector<CsvRow> wp_checks_csv_rows(std::span<const wordpress::WpCheckItem> items) {
    return build(items, wp_check_csv_row);
}

// Collects one hint per problem in a fixed order: title length, duplicate title, description
// length, duplicate description. The hints are joined with " | ", and the result is "Healthy" when
// there are none. For example, a title that is TooLong at 72 chars plus a duplicate description
// gives "Shorten title by 12 chars (target <=60c) | Make description unique (duplicate found)".
std::string suggested_meta_fix(const audit::MetaAuditRow& r) {
    using audit::LengthStatus;
    std::vector<std::string> fixes;
    switch (r.title_status) {
        case LengthStatus::Missing:
            fixes.push_back("Add a <title> (30-60 chars)");
            break;
        case LengthStatus::TooShort:
            // Quotes the current size; for example, 18 chars and 3 words gives "Expand title
            // (18c/3w; target 30-60c)".
            fixes.push_back("Expand title (" + num(r.title_chars) + "c/" + num(r.title_words) +
                            "w; target 30-60c)");
            break;
        case LengthStatus::TooLong:
            // The amount to cut is measured against the 60-char upper bound named in the hint.
            fixes.push_back("Shorten title by " + num(excess(r.title_chars, 60)) +
                            " chars (target <=60c)");
            break;
        case LengthStatus::Ok:
            break;
    }
    if (r.dup_title) fixes.push_back("Make title unique (duplicate found)");
    // The description hints use the 70-160 range, and the amount to cut is measured against 160.
    switch (r.desc_status) {
        case LengthStatus::Missing:
            fixes.push_back("Add meta description (70-160 chars)");
            break;
        case LengthStatus::TooShort:
            fixes.push_back("Expand description (" + num(r.desc_chars) + "c/" + num(r.desc_words) +
                            "w; target 70-160c)");
            break;
        case LengthStatus::TooLong:
            fixes.push_back("Shorten description by " + num(excess(r.desc_chars, 160)) +
                            " chars (target <=160c)");
            break;
        case LengthStatus::Ok:
            break;
    }
    if (r.dup_desc) fixes.push_back("Make description unique (duplicate found)");
    return join_or(fixes, " | ", "Healthy");
}

}  // namespace export_
