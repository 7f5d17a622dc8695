/*
 * Builds one speed and URL audit row per crawled page. It copies timing, size, link, depth and
 * header facts from the page, then sets the slow, heavy, orphan and dead-end flags against fixed
 * limits. It also lists URL-shape findings taken from the whole URL text and its parsed path.
 * has_issue then tells whether any flag, finding, count or depth in the row is a problem.
 */
#include <charconv>
#include <string>

#include "audit/audit.h"
#include "common/text.h"
#include "crawler/url.h"

namespace audit {

// Depth is tested strictly, so a page at depth 3 passes.
bool SpeedUrlAuditRow::has_issue() const {
    return slow || heavy || !url_issues.empty() || orphan || dead_end || !has_viewport || !hsts ||
           !x_content_type_options || render_blocking_scripts > 0 || images_not_lazy > 0 ||
           depth > 3;
}

namespace {

// Counted in characters by text::char_count, not in bytes. The value 115 is also written into the
// message in append_url_issues, so the two must change together.
constexpr std::size_t kLongUrlChars = 115;
constexpr std::size_t kDeepPathSegments = 4;
constexpr std::uint64_t kSlowResponseMs = 1000;
// 204800 bytes; a page of exactly this size is not heavy because the test is strict.
constexpr std::uint64_t kHeavyPageBytes = 200 * 1024;

// "{prefix}{n}{suffix}" without a stream or a format string.
std::string with_count(std::string_view prefix, std::uint64_t n, std::string_view suffix) {
    // 20 digits hold the largest 64-bit value, 18446744073709551615, so to_chars always fits.
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::string s;
    s.reserve(prefix.size() + static_cast<std::size_t>(end - digits) + suffix.size());
    s.append(prefix).append(digits, end).append(suffix);
    return s;
}

bool has_ascii_capital(std::string_view s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// Counts non-empty runs between slashes, so repeated or trailing slashes add nothing; "/a//b/"
// gives 2 and "/" gives 0.
std::size_t count_path_segments(std::string_view path) {
    std::size_t n = 0;
    bool in_segment = false;
    for (char c : path) {
        const bool slash = c == '/';
        if (!slash && !in_segment) ++n;
        in_segment = !slash;
    }
    return n;
}

void append_url_issues(std::string_view url, std::vector<std::string>& out) {
    const std::size_t chars = text::char_count(url);
    // Checked on the whole URL before parsing, so even an unparsable URL can be flagged as long.
    if (chars > kLongUrlChars) out.push_back(with_count("Long URL (", chars, "c > 115)"));

    const auto parsed = crawler::Url::parse(url);
    // The remaining checks need a parsed path; an unparsable URL gets only the length check.
    if (!parsed) return;
    const std::string_view path = parsed.value().path();

    // Only the path is checked, so capitals in the host or the query are not flagged.
    if (has_ascii_capital(path)) out.emplace_back("Uppercase chars");
    // "%20" is an encoded space, so both spellings of a space are caught.
    if (path.find('_') != std::string_view::npos || path.find("%20") != std::string_view::npos ||
        path.find(' ') != std::string_view::npos)
        out.emplace_back("Underscores/spaces");
    const std::size_t segments = count_path_segments(path);
    // With the limit 4, "/a/b/c/d/e" has 5 segments and gives "Deep path (5 levels)".
    if (segments > kDeepPathSegments)
        out.push_back(with_count("Deep path (", segments, " levels)"));
    if (parsed.value().query()) out.emplace_back("Query params");
}

}  // namespace

SpeedUrlAuditRow audit_page_speed_url(const crawler::CrawledPage& page, bool is_start_page) {
    SpeedUrlAuditRow row;
    row.url = page.url;
    append_url_issues(page.url, row.url_issues);

    row.response_ms = page.response_ms;
    // Size in KiB with a fraction; 51200 bytes gives 50.0.
    row.html_size_kb = static_cast<double>(page.size) / 1024.0;
    row.inlinks = page.inlinks;
    row.outlinks = page.internal_links;
    row.depth = page.depth;
    row.render_blocking_scripts = page.render_blocking_scripts;
    row.images_not_lazy = page.images_not_lazy;
    row.has_viewport = page.has_viewport;
    row.hsts = page.hsts;
    row.x_content_type_options = page.x_content_type_options;

    row.slow = row.response_ms > kSlowResponseMs;
    row.heavy = page.size > kHeavyPageBytes;
    // The start page can have no inlinks without being an orphan, so the caller says which page it
    // is.
    row.orphan = row.inlinks == 0 && !is_start_page;
    row.dead_end = row.outlinks == 0;
    return row;
}

}  // namespace audit
