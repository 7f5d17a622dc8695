#pragma once
// What the Broken links, Redirects and Images tabs decide, apart from
// drawing: which rows they show, the texts and colours of their pills, and
// the contents of their exports. Queries are made with make_query
// (views/row_filter.h); row lists are positions in the source list.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "audit/rows.h"
#include "crawler/records.h"
#include "views/tab_frame.h"

namespace views {

// A pill's text and colours.
struct PillText {
    std::string text;
    PillColours colours;

    friend bool operator==(const PillText& a, const PillText& b) {
        return a.text == b.text && a.colours.text == b.colours.text &&
               a.colours.fill == b.colours.fill;
    }
};

// ---------------------------------------------------------------------------
// Broken links

// "404 Only" keeps the links whose status text contains "404".
bool broken_filter_passes(const crawler::BrokenLink& link, app::BrokenLinkFilter filter);
// Searched in the order url, found_on, status.
bool broken_search_matches(const crawler::BrokenLink& link, std::string_view query);
std::vector<std::size_t> filter_broken_links(std::span<const crawler::BrokenLink> links,
                                             app::BrokenLinkFilter filter, std::string_view query);

// "[{status}] {url}  |  Found on: {found_on}"
std::string broken_link_pdf_line(const crawler::BrokenLink& link);
CsvTable broken_links_csv(std::span<const crawler::BrokenLink> links,
                          std::span<const std::size_t> shown);
PdfReport broken_links_pdf(std::span<const crawler::BrokenLink> links,
                           std::span<const std::size_t> shown);

// ---------------------------------------------------------------------------
// Redirects

// Over the whole list: chains have more than one hop, loops their flag set.
using RedirectCounts = app::RedirectCounts;
RedirectCounts count_redirects(std::span<const crawler::RedirectLink> redirects);

bool redirect_filter_passes(const crawler::RedirectLink& redirect, app::RedirectFilter filter);
// Searched in the order requested, final_url, found_on, chain.
bool redirect_search_matches(const crawler::RedirectLink& redirect, std::string_view query);
std::vector<std::size_t> filter_redirects(std::span<const crawler::RedirectLink> redirects,
                                          app::RedirectFilter filter, std::string_view query);

// Loop: red "LOOP ({chain})"; more than one hop: orange; a single 301 or 308:
// blue; any other single redirect: amber.
PillText redirect_status_pill(const crawler::RedirectLink& redirect);

// "[{chain} | {hops} hop(s)] {requested} -> {final_url}  |  Found on: {found_on}"
std::string redirect_pdf_line(const crawler::RedirectLink& redirect);
CsvTable redirects_csv(std::span<const crawler::RedirectLink> redirects,
                       std::span<const std::size_t> shown);
PdfReport redirects_pdf(std::span<const crawler::RedirectLink> redirects,
                        std::span<const std::size_t> shown);

// ---------------------------------------------------------------------------
// Images

// The format pills, in order; "ALL" passes every format, the others exactly
// their own text.
inline constexpr std::string_view kAllImageFormats = "ALL";
inline constexpr std::array<std::string_view, 6> kImageFormatPills = {"ALL", "PNG", "JPG",
                                                                      "JPEG", "GIF", "WEBP"};

bool image_filter_passes(const images::ImageAuditIssue& issue, app::ImageIssueFilter filter,
                         std::string_view format_filter);
// Searched in page_url, then image_url; the format and the recommendation
// are not searched.
bool image_search_matches(std::string_view query, const images::ImageAuditIssue& issue);
std::vector<std::size_t> filter_image_issues(std::span<const images::ImageAuditIssue> issues,
                                             app::ImageIssueFilter filter,
                                             std::string_view format_filter,
                                             std::string_view query);

// The Format pill (amber for a legacy format, else green) and the Alt Text
// pill (red "Missing Alt" or green "OK").
PillText image_format_pill(const images::ImageAuditIssue& issue);
PillText image_alt_pill(const images::ImageAuditIssue& issue);

// "[{format}] {image_url}  |  Page: {page_url}  |  {recommendation}"
std::string image_pdf_line(const images::ImageAuditIssue& issue);
CsvTable images_csv(std::span<const images::ImageAuditIssue> issues,
                    std::span<const std::size_t> shown);
PdfReport images_pdf(std::span<const images::ImageAuditIssue> issues,
                     std::span<const std::size_t> shown);

}  // namespace views
