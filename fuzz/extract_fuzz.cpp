// Page extraction on arbitrary HTML. Input: one byte choosing the page URL,
// then the page text.
//
// Properties: extracting the same page twice gives the same result; the
// texts are trimmed; the links are http(s) URLs in clean form; every count
// stays within what it counts.

#include <array>
#include <string>
#include <unordered_set>

#include "common/text.h"
#include "crawler/extract.h"
#include "fuzz_support.h"

namespace {

using crawler::PageExtract;
using crawler::Url;

// Compares every listed fact field by field.
bool same_facts(const crawler::PageFacts& a, const crawler::PageFacts& b) {
    return a.title == b.title && a.meta_description == b.meta_description && a.og_title == b.og_title &&
           a.og_description == b.og_description && a.og_image == b.og_image &&
           a.twitter_card == b.twitter_card && a.mixed_content == b.mixed_content &&
           a.schema_types == b.schema_types && a.schema_errors == b.schema_errors &&
           a.hreflang == b.hreflang && a.generic_anchors == b.generic_anchors && a.images == b.images &&
           a.canonical == b.canonical && a.h1_count == b.h1_count && a.word_count == b.word_count &&
           a.content_hash == b.content_hash && a.render_blocking_scripts == b.render_blocking_scripts &&
           a.images_not_lazy == b.images_not_lazy && a.heading_skip == b.heading_skip &&
           a.noindex == b.noindex && a.has_viewport == b.has_viewport;
}

// Passes the extracts on as PageFacts, then compares the links and the WordPress signals too.
bool same_extract(const PageExtract& a, const PageExtract& b) {
    return same_facts(a, b) && a.links == b.links &&
           a.wp_page_signals.wp_version == b.wp_page_signals.wp_version &&
           a.wp_page_signals.seo_plugin == b.wp_page_signals.seo_plugin &&
           a.wp_page_signals.is_wordpress == b.wp_page_signals.is_wordpress;
}

bool is_trimmed(std::string_view s) { return text::trim_view(s) == s; }

// selector % 4 maps any byte to one of four bases, including an IPv6 host with a port.
const Url& page_url(unsigned char selector) {
    static const std::array<Url, 4> urls = {
        Url::parse("https://example.com/").value(),
        Url::parse("http://example.com/blog/post.html").value(),
        Url::parse("https://www.example.com/a/b/?page=2").value(),
        Url::parse("https://[::1]:8443/x").value(),
    };
    return urls[selector % urls.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the URL selector, so empty input is skipped; a size of 1 tests empty HTML.
    if (size == 0) return 0;
    const Url& url = page_url(data[0]);
    const std::string_view html = fuzz::as_text(data + 1, size - 1);

    const PageExtract first = crawler::extract_page_data(url, html);
    const PageExtract second = crawler::extract_page_data(url, html);
    // Two runs over the same input must agree.
    FUZZ_CHECK(same_extract(first, second), "");

    for (const std::string* s : {&first.title, &first.meta_description, &first.og_title, &first.og_description,
                                 &first.og_image, &first.twitter_card}) {
        FUZZ_CHECK(is_trimmed(*s), *s);
    }
    for (const Url& link : first.links) {
        // Every link is http(s), has no fragment and a non-empty path, and its text parses back to
        // an equal Url.
        FUZZ_CHECK(link.is_http() && !link.fragment() && !link.path().empty(), link.str());
        const auto again = Url::parse(link.str());
        FUZZ_CHECK(again.ok() && again.value() == link, link.str());
    }
    // Each generic anchor is reported starting with a double quote.
    for (const std::string& anchor : first.generic_anchors) FUZZ_CHECK(anchor.starts_with('"'), anchor);
    FUZZ_CHECK(first.generic_anchors.size() <= first.links.size(), "");
    FUZZ_CHECK(first.images_not_lazy <= first.images.size(), "");
    // Hash zero marks a page of under 25 words: 24 words must give hash 0, and 25 or more words
    // must give a non-zero hash.
    FUZZ_CHECK((first.word_count < 25) == (first.content_hash == 0), std::to_string(first.word_count));
    std::unordered_set<std::string> types;
    // insert().second is false on a repeat, so a schema type listed twice fails here.
    for (const std::string& t : first.schema_types) FUZZ_CHECK(types.insert(t).second, t);
    // Each hreflang entry needs both a language and a target.
    for (const auto& [lang, target] : first.hreflang) FUZZ_CHECK(!lang.empty() && !target.empty(), lang);
    return 0;
}
