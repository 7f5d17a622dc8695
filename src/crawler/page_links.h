#pragma once
// The links of one extracted page as the crawl loop takes them: each
// distinct URL text once, in the order of its first occurrence, with its
// number of occurrences, its hash and the crawl's tests already applied.
// The worker that extracts the page does this work, so the loop that owns
// the URL map only looks each text up.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/url.h"

namespace crawler {

// What decides how the crawl treats a link: the site (start URL) and the
// user's exclusion patterns.
struct LinkRules {
    Url base;
    std::vector<std::string> exclude_patterns;
};

struct PageLink {
    Url url;                  // clean form
    std::uint64_t hash = 0;   // url_text_hash(url.str())
    std::uint32_t count = 0;  // occurrences on the page, at least 1
    bool same_site = false;   // same_site(base, url)
    // Same-site, not a file asset and not excluded: queued when unseen.
    bool followable = false;
};

// The hash the crawl's URL map is keyed by.
std::uint64_t url_text_hash(std::string_view text);

// Folds repeated URL texts into one entry each (first occurrence order) and
// applies the rules. Consumes `links`.
std::vector<PageLink> summarize_page_links(std::vector<Url> links, const LinkRules& rules);

}  // namespace crawler
