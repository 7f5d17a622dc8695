// Sitemap <loc> extraction, the page test the walkers apply to each loc, and
// the generated sitemap.xml read back by the same scanner. Input: a sitemap
// document; its lines are also taken as the URLs of crawled pages.
//
// Properties: every loc is trimmed and not empty; a loc that parses keeps the
// URL properties through its clean form; the sitemap.xml generated for any
// page URLs yields exactly those URLs (sorted, distinct) as its locs.

#include <algorithm>
#include <string>
#include <vector>

#include "audit/sitemap/sitemap.h"
#include "common/text.h"
#include "crawler/sitemaps.h"
#include "crawler/url_helpers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document = fuzz::as_text(data, size);
    static const crawler::Url base = crawler::Url::parse("https://example.com/").value();

    for (const std::string& loc : crawler::extract_sitemap_locs(document)) {
        FUZZ_CHECK(!loc.empty() && text::trim_view(loc) == loc, loc);
        auto parsed = crawler::Url::parse(loc);
        if (!parsed) continue;
        const crawler::Url page = crawler::clean_url(std::move(parsed).value());
        const auto again = crawler::Url::parse(page.str());
        FUZZ_CHECK(again.ok() && again.value() == page, page.str());
        FUZZ_CHECK(!page.fragment(), page.str());
        (void)crawler::same_site(base, page);
        (void)crawler::is_non_html_asset(page);
    }

    std::vector<crawler::CrawledPage> pages;
    std::vector<std::string> expected;
    for (std::string_view rest = document; !rest.empty();) {
        const std::size_t nl = rest.find('\n');
        const std::string_view line = text::trim_view(rest.substr(0, nl));
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        if (line.empty()) continue;
        pages.emplace_back().url = line;
        pages.back().status = 200;
        expected.emplace_back(line);
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const std::string xml = audit::sitemap::generate_sitemap_xml(pages);
    FUZZ_CHECK(crawler::extract_sitemap_locs(xml) == expected, xml);
    return 0;
}
