/*
 * Builds the on-page row of one crawled page. The canonical is compared with the page URL,
 * ignoring ASCII case and trailing slashes. The row also records the http scheme, copies the
 * heading, schema, content and link counts, marks pages under 100 words as thin, and validates the
 * hreflang entries. has_issue combines every flag of the row. Site-wide passes later set
 * dup_content and may upgrade canonical_status.
 */
#include <string>
#include <unordered_set>

#include "audit/audit.h"
#include "common/text.h"

namespace audit {

std::string_view strip_trailing_slashes(std::string_view s) {
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

bool same_url_ignoring_trailing_slashes(std::string_view a, std::string_view b) {
    // The whole URL is compared case-insensitively, so "/Page/" and "/page" count as the same URL,
    // path included.
    return text::iequals_ascii(strip_trailing_slashes(a), strip_trailing_slashes(b));
}

bool OnPageAuditRow::has_issue() const {
    return h1_count != 1 || heading_skip || canonical_status != CanonicalStatus::ValidSelf ||
           noindex || thin || dup_content || is_http || mixed_content_count > 0 ||
           schema_types.empty() || !schema_errors.empty() || !hreflang_issues.empty() ||
           generic_anchor_count > 0;
}

namespace {

constexpr std::uint64_t kThinWordLimit = 100;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A language, or a language and one region or script subtag ("en",
// "en-GB", "zh-Hant", "es-419"), or "x-default".
bool is_valid_hreflang_code(std::string_view language) {
    const std::string_view t = text::trim_view(language);
    if (text::iequals_ascii(t, "x-default")) return true;
    const std::size_t dash = t.find('-');
    // With no dash, substr(0, npos) keeps the whole text, so "eng" fails the two-letter test.
    // "en-" fails below because its second part is empty.
    const std::string_view first = t.substr(0, dash);
    if (first.size() != 2 || !is_ascii_letter(first[0]) || !is_ascii_letter(first[1])) return false;
    if (dash == std::string_view::npos) return true;
    const std::string_view second = t.substr(dash + 1);
    if (second.size() < 2 || second.size() > 4) return false;  // also rejects a third part
    for (char c : second)
        if (!is_ascii_letter(c) && !is_ascii_digit(c)) return false;
    return true;
}

// The bytes are lower-cased before mixing, so strings equal under AsciiCaseInsensitiveEqual hash
// alike, as the unordered_set requires.
struct AsciiCaseInsensitiveHash {
    std::size_t operator()(std::string_view s) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : s) {
            h ^= static_cast<unsigned char>(text::ascii_lower(c));
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
struct AsciiCaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return text::iequals_ascii(a, b);
    }
};

// Pages carry a handful of hreflang entries: a scan of the earlier entries
// costs nothing and allocates nothing. A hostile page with thousands of
// entries switches to a hash set so the audit stays linear.
constexpr std::size_t kLinearDuplicateScanLimit = 32;

void append_hreflang_issues(const crawler::CrawledPage& page, std::vector<std::string>& out) {
    const auto& entries = page.hreflang;
    if (entries.empty()) return;

    // The set holds views into page.hreflang; they stay valid only while the page outlives this
    // call.
    std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> seen;
    const bool use_set = entries.size() > kLinearDuplicateScanLimit;
    if (use_set) seen.reserve(entries.size());

    bool self_reference = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& language = entries[i].first;
        const std::string& href = entries[i].second;

        if (!is_valid_hreflang_code(language))
            out.push_back("Invalid hreflang code '" + language + "'");

        bool duplicate = false;
        if (use_set) {
            // Only repeats are reported, never the first occurrence. Entries "en", "EN", "en"
            // produce two Duplicate messages.
            duplicate = !seen.insert(language).second;
        } else {
            for (std::size_t j = 0; j < i && !duplicate; ++j)
                duplicate = text::iequals_ascii(entries[j].first, language);
        }
        if (duplicate) out.push_back("Duplicate hreflang '" + language + "'");

        // One entry whose href matches the page URL (case and trailing slashes ignored) is enough;
        // later entries are not compared.
        if (!self_reference) self_reference = same_url_ignoring_trailing_slashes(href, page.url);
    }
    if (!self_reference) out.emplace_back("Missing self-referencing hreflang tag");
}

}  // namespace

OnPageAuditRow audit_page_onpage(const crawler::CrawledPage& page) {
    OnPageAuditRow row;
    row.url = page.url;

    if (page.canonical) {
        row.canonical = *page.canonical;
        // Only ValidSelf, Mismatched and Missing are set here. The PointsTo statuses need the
        // whole crawl.
        row.canonical_status = same_url_ignoring_trailing_slashes(row.canonical, page.url)
                                   ? CanonicalStatus::ValidSelf
                                   : CanonicalStatus::Mismatched;
    } else {
        row.canonical_status = CanonicalStatus::Missing;
    }

    row.is_http = page.url.compare(0, 7, "http://") == 0;

    row.schema_types = page.schema_types;
    row.schema_errors = page.schema_errors;
    append_hreflang_issues(page, row.hreflang_issues);

    row.h1_count = page.h1_count;
    row.word_count = page.word_count;
    row.mixed_content_count = page.mixed_content.size();
    row.hreflang_count = page.hreflang.size();
    row.generic_anchor_count = page.generic_anchors.size();
    row.inlinks = page.inlinks;
    row.heading_skip = page.heading_skip;
    row.noindex = page.noindex;
    // A page of 99 words is thin; one of 100 words is not.
    row.thin = page.word_count < kThinWordLimit;
    return row;
}

}  // namespace audit
