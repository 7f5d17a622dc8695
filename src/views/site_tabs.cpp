/*
 * Decides, for the Broken links, Redirects and Images tabs, which rows pass each tab's filter and
 * search, how their status cells read, and what their exports hold. Each filter function pairs a
 * pill test with a search test, and select_rows applies them in that order to give source
 * positions. The CSV and PDF builders turn those positions back into records, so the exports cover
 * the shown rows only. Each PDF has a single section of one line per shown row, and a summary line
 * counting the shown rows.
 */
#include "views/site_tabs.h"

#include "export/columns.h"
#include "views/row_filter.h"

namespace views {

namespace {

std::string count_line(std::string_view prefix, std::size_t n) {
    return std::string(prefix) + std::to_string(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Broken links

bool broken_filter_passes(const crawler::BrokenLink& link, app::BrokenLinkFilter filter) {
    // Only NotFoundOnly narrows the list; it keeps a link whose status text contains "404"
    // anywhere, such as a status of "404 Not Found". Every other filter value passes every link.
    return filter != app::BrokenLinkFilter::NotFoundOnly ||
           link.status.find("404") != std::string::npos;
}

bool broken_search_matches(const crawler::BrokenLink& link, std::string_view query) {
    // Matches when any field contains the query; the fields are tried in the order url, found_on,
    // status, and the first hit ends the search.
    return field_contains(link.url, query) || field_contains(link.found_on, query) ||
           field_contains(link.status, query);
}

std::vector<std::size_t> filter_broken_links(std::span<const crawler::BrokenLink> links,
                                             app::BrokenLinkFilter filter, std::string_view query) {
    const auto pill = [filter](const crawler::BrokenLink& l) {
        return broken_filter_passes(l, filter);
    };
    const auto search = [query](const crawler::BrokenLink& l) {
        return broken_search_matches(l, query);
    };
    return select_rows(links, pill, search);
}

std::string broken_link_pdf_line(const crawler::BrokenLink& link) {
    return "[" + link.status + "] " + link.url + "  |  Found on: " + link.found_on;
}

CsvTable broken_links_csv(std::span<const crawler::BrokenLink> links,
                          std::span<const std::size_t> shown) {
    return {"broken-links.csv", export_::broken_links_csv_headers(),
            export_::broken_links_csv_rows(rows_at(links, shown))};
}

PdfReport broken_links_pdf(std::span<const crawler::BrokenLink> links,
                           std::span<const std::size_t> shown) {
    // The summary counts the shown rows, so a filtered export reports the filtered number, not the
    // size of the whole list.
    return {"broken-links-report.pdf", "404 & Broken Links Report",
            {count_line("Total Matching Broken Links: ", shown.size())},
            one_section("Broken URLs", links, shown, broken_link_pdf_line)};
}

// ---------------------------------------------------------------------------
// Redirects

RedirectCounts count_redirects(std::span<const crawler::RedirectLink> redirects) {
    // all is the size of the list, and a redirect can count as both a chain and a loop, so chains
    // + loops may exceed all. A loop of 3 hops adds 1 to each.
    RedirectCounts c;
    c.all = redirects.size();
    for (const crawler::RedirectLink& r : redirects) {
        if (r.hops > 1) ++c.chains;
        if (r.is_loop) ++c.loops;
    }
    return c;
}

bool redirect_filter_passes(const crawler::RedirectLink& redirect, app::RedirectFilter filter) {
    switch (filter) {
        case app::RedirectFilter::Chains: return redirect.hops > 1;
        case app::RedirectFilter::Loops: return redirect.is_loop;
        case app::RedirectFilter::All: break;
    }
    // All, and any value outside the switch, passes every redirect.
    return true;
}

bool redirect_search_matches(const crawler::RedirectLink& redirect, std::string_view query) {
    // chain, the text of the Status Chain column, is searched too, so a status typed into the
    // search finds redirects by that column.
    return field_contains(redirect.requested, query) || field_contains(redirect.final_url, query) ||
           field_contains(redirect.found_on, query) || field_contains(redirect.chain, query);
}

std::vector<std::size_t> filter_redirects(std::span<const crawler::RedirectLink> redirects,
                                          app::RedirectFilter filter, std::string_view query) {
    const auto pill = [filter](const crawler::RedirectLink& r) {
        return redirect_filter_passes(r, filter);
    };
    const auto search = [query](const crawler::RedirectLink& r) {
        return redirect_search_matches(r, query);
    };
    return select_rows(redirects, pill, search);
}

PillText redirect_status_pill(const crawler::RedirectLink& redirect) {
    // The order of the checks sets the colour: a loop is red whatever its hops, then any chain of
    // more than one hop is orange. A single hop is blue when the chain text starts with 301 or 308
    // and amber otherwise, so a 302 or 307 hop is amber.
    if (redirect.is_loop) return {"LOOP (" + redirect.chain + ")", app::kPillRed};
    if (redirect.hops > 1) return {redirect.chain, app::kPillOrange};
    const std::string_view chain = redirect.chain;
    if (chain.starts_with("301") || chain.starts_with("308")) return {redirect.chain, app::kPillBlue};
    return {redirect.chain, app::kPillAmber};
}

std::string redirect_pdf_line(const crawler::RedirectLink& redirect) {
    // Reads as "[{chain} | {hops} hop(s)] {requested} -> {final_url}  |  Found on: {found_on}".
    // hops is printed as it is, so a single hop still says "1 hop(s)".
    return "[" + redirect.chain + " | " + std::to_string(redirect.hops) + " hop(s)] " +
           redirect.requested + " -> " + redirect.final_url + "  |  Found on: " + redirect.found_on;
}

CsvTable redirects_csv(std::span<const crawler::RedirectLink> redirects,
                       std::span<const std::size_t> shown) {
    return {"redirects.csv", export_::redirects_csv_headers(),
            export_::redirects_csv_rows(rows_at(redirects, shown))};
}

PdfReport redirects_pdf(std::span<const crawler::RedirectLink> redirects,
                        std::span<const std::size_t> shown) {
    return {"redirects-report.pdf", "Redirects, Chains & Loops Report",
            {count_line("Matching Redirects: ", shown.size())},
            one_section("Redirect Chains", redirects, shown, redirect_pdf_line)};
}

// ---------------------------------------------------------------------------
// Images

bool image_filter_passes(const images::ImageAuditIssue& issue, app::ImageIssueFilter filter,
                         std::string_view format_filter) {
    // The issue type is tested first, then the format, and an issue must pass both; All skips the
    // type test.
    switch (filter) {
        case app::ImageIssueFilter::NonWebpOnly:
            if (!issue.legacy_format) return false;
            break;
        case app::ImageIssueFilter::MissingAltOnly:
            if (!issue.missing_alt) return false;
            break;
        case app::ImageIssueFilter::MissingDimensions:
            if (!issue.missing_dimensions) return false;
            break;
        case app::ImageIssueFilter::All: break;
    }
    // format_filter is compared byte for byte with issue.format, so a difference in case does not
    // match; only kAllImageFormats admits every format.
    return format_filter == kAllImageFormats || issue.format == format_filter;
}

// Unlike the other two tabs, this search takes the query first. page_url is tried before
// image_url.
bool image_search_matches(std::string_view query, const images::ImageAuditIssue& issue) {
    return field_contains(issue.page_url, query) || field_contains(issue.image_url, query);
}

std::vector<std::size_t> filter_image_issues(std::span<const images::ImageAuditIssue> issues,
                                             app::ImageIssueFilter filter,
                                             std::string_view format_filter,
                                             std::string_view query) {
    const auto pills = [filter, format_filter](const images::ImageAuditIssue& i) {
        return image_filter_passes(i, filter, format_filter);
    };
    const auto search = [query](const images::ImageAuditIssue& i) {
        return image_search_matches(query, i);
    };
    return select_rows(issues, pills, search);
}

PillText image_format_pill(const images::ImageAuditIssue& issue) {
    // Only the colour depends on legacy_format; the text is the format as stored.
    return {issue.format, issue.legacy_format ? app::kPillAmber : app::kPillGreen};
}

PillText image_alt_pill(const images::ImageAuditIssue& issue) {
    return issue.missing_alt ? PillText{"Missing Alt", app::kPillRed}
                             : PillText{"OK", app::kPillGreen};
}

std::string image_pdf_line(const images::ImageAuditIssue& issue) {
    return "[" + issue.format + "] " + issue.image_url + "  |  Page: " + issue.page_url + "  |  " +
           issue.recommendation;
}

CsvTable images_csv(std::span<const images::ImageAuditIssue> issues,
                    std::span<const std::size_t> shown) {
    return {"image-seo-audit.csv", export_::image_audit_csv_headers(),
            export_::image_audit_csv_rows(rows_at(issues, shown))};
}

PdfReport images_pdf(std::span<const images::ImageAuditIssue> issues,
                     std::span<const std::size_t> shown) {
    return {"image-seo-audit.pdf", "Image SEO Audit (WebP, Alt Text & CLS Dimensions)",
            {count_line("Total Image Issues Found: ", shown.size())},
            one_section("Image Issues", issues, shown, image_pdf_line)};
}

}  // namespace views
