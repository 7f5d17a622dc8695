/*
 * Folds a page's link list into one PageLink per distinct URL text, using a map from text to
 * position in the output, then fills the hash and the two flags in a second pass over the distinct
 * entries only.
 */
#include "crawler/page_links.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "crawler/url_helpers.h"

namespace crawler {

std::uint64_t url_text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::vector<PageLink> summarize_page_links(std::vector<Url> links, const LinkRules& rules) {
    std::vector<PageLink> out;
    // Reserved in full: the index below points into the texts of `out`.
    out.reserve(links.size());
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(links.size());
    for (Url& url : links) {
        // A repeat only adds to the count of its first entry: links a, b, a give a with count 2,
        // then b with count 1.
        if (const auto it = index.find(url.str()); it != index.end()) {
            ++out[it->second].count;
            continue;
        }
        PageLink& link = out.emplace_back(PageLink{std::move(url), 0, 1, false, false});
        index.emplace(link.url.str(), out.size() - 1);
    }
    for (PageLink& link : out) {
        const std::string& text = link.url.str();
        link.hash = url_text_hash(text);
        link.same_site = same_site(rules.base, link.url);
        link.followable = link.same_site && !is_non_html_asset(link.url) &&
                          !should_exclude_url(text, rules.exclude_patterns);
    }
    return out;
}

}  // namespace crawler
