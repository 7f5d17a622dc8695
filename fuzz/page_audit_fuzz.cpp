// The per-page audits fed from an extract, as the crawl feeds them. Input:
// the page URL text, NUL, the page HTML, NUL, bytes for the fetch figures.
//
// Properties: the rows keep the invariants the views rely on (trimmed texts,
// counts within their lists, an image issue only with a problem).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/images/image_audit.h"
#include "audit/wordpress/checks.h"
#include "common/text.h"
#include "crawler/extract.h"
#include "fuzz_support.h"

namespace {

// Copies up to n bytes (capped at the bytes left and at 8) into a zeroed value and consumes them,
// so a short or empty tail gives small or zero figures; for example n=3 with two bytes left copies
// two and empties the view.
std::uint64_t take(std::string_view& bytes, std::size_t n) {
    std::uint64_t v = 0;
    n = std::min({n, bytes.size(), sizeof v});
    if (n > 0) std::memcpy(&v, bytes.data(), n);
    bytes.remove_prefix(n);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split(fuzz::as_text(data, size), '\0', 3);
    // Parsed once and kept; it stands in for URL text that does not parse or is not http(s).
    static const crawler::Url fallback = crawler::Url::parse("https://example.com/page").value();
    auto parsed = crawler::Url::parse(parts[0]);
    const crawler::Url url = parsed.ok() && parsed.value().is_http() ? std::move(parsed).value() : fallback;

    crawler::PageExtract extract = crawler::extract_page_data(url, parts[1]);
    crawler::CrawledPage page;
    // Fills only the PageFacts base of the page from the extract; the fetch fields are set from
    // the third part below.
    static_cast<crawler::PageFacts&>(page) = std::move(extract);
    // The row keeps the raw URL text even when the extract used the fallback, so the audits also
    // see text that does not parse.
    page.url = std::string(parts[0]);
    std::string_view figures = parts[2];
    // Each figure takes a fixed byte width, so response_ms stays below 2^24 and depth below 256.
    page.response_ms = take(figures, 3);
    page.size = take(figures, 4);
    page.internal_links = take(figures, 2);
    page.inlinks = take(figures, 2);
    page.depth = take(figures, 1);
    // Two bytes always fit in 16 bits, so the cast drops nothing.
    page.status = static_cast<std::uint16_t>(take(figures, 2));
    // Bit 0 sets hsts, bit 1 sets x_content_type_options, bit 2 marks the start page.
    const std::uint64_t flags = take(figures, 1);
    page.hsts = flags & 1;
    page.x_content_type_options = flags & 2;
    const bool is_start_page = flags & 4;

    const audit::MetaAuditRow meta = audit::audit_page_meta(page);
    FUZZ_CHECK(meta.title == text::trim(page.title), meta.title);
    FUZZ_CHECK(meta.title_chars <= meta.title.size() && meta.title_words <= meta.title_chars, meta.title);
    FUZZ_CHECK(meta.desc_chars <= meta.meta_description.size() && meta.desc_words <= meta.desc_chars,
               meta.meta_description);

    const audit::OnPageAuditRow onpage = audit::audit_page_onpage(page);
    FUZZ_CHECK(onpage.hreflang_count == page.hreflang.size(), "");
    FUZZ_CHECK(onpage.hreflang_issues.size() <= 2 * page.hreflang.size() + 1, "");
    FUZZ_CHECK(onpage.schema_types == page.schema_types && onpage.schema_errors == page.schema_errors, "");

    const audit::SpeedUrlAuditRow speed = audit::audit_page_speed_url(page, is_start_page);
    FUZZ_CHECK(speed.url_issues.size() <= 5, page.url);
    (void)speed.has_issue();

    const auto issues = audit::images::audit_page_images(page);
    FUZZ_CHECK(issues.size() <= page.images.size(), "");
    for (const auto& issue : issues) {
        FUZZ_CHECK(issue.legacy_format || issue.missing_alt || issue.missing_dimensions, issue.image_url);
        FUZZ_CHECK(!issue.recommendation.empty(), issue.image_url);
    }

    crawler::WordPressSiteSignals signals;
    signals.is_wordpress = true;
    const std::vector<crawler::CrawledPage> pages{page};
    // A one-page site marked as WordPress, so the checks run with is_wordpress set.
    const auto checks = audit::wordpress::build_wp_audit_checks(signals, pages);
    FUZZ_CHECK(checks.size() >= 5 && checks.size() <= 8, "");
    return 0;
}
