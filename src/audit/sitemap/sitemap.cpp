#include "audit/sitemap/sitemap.h"

#include <algorithm>

#include "audit/text_map.h"
#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/xml_text.h"
#include "common/text.h"
#include "crawler/url_helpers.h"

namespace audit::sitemap {

bool is_sitemap_page(const crawler::CrawledPage& page) {
    return page.status >= 200 && page.status <= 299 && !page.noindex;
}

std::string generate_sitemap_xml(std::span<const crawler::CrawledPage> pages) {
    // The URLs are copied next to each other first: sorting then compares
    // texts that share cache lines instead of texts spread over the pages.
    audit::detail::TextArena arena;
    std::vector<std::string_view> urls;
    urls.reserve(pages.size());
    for (const auto& p : pages) {
        if (is_sitemap_page(p)) urls.push_back(arena.store(p.url));
    }
    // string_view compares with char_traits<char>, i.e. as unsigned bytes.
    std::sort(urls.begin(), urls.end());
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());

    std::string out;
    detail::write_document(out, urls);
    return out;
}

std::optional<std::string> url_matches_disallow(std::string_view url,
                                                std::span<const std::string> rules,
                                                std::span<const std::string> allow_rules) {
    const RobotsRules compiled(rules, allow_rules);
    if (const auto rule = compiled.blocking_rule(url)) return std::string(*rule);
    return std::nullopt;
}

std::string norm_url_key(std::string_view url) {
    return crawler::url_key(text::trim_view(url));
}

}  // namespace audit::sitemap
