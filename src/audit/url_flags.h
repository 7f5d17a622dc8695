#pragma once
// What the crawl reported about each URL, as the canonical reconcile and the
// sitemap cross-check both need it: one map from URL key to flags, so a
// single lookup answers every membership question about a URL.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audit/text_map.h"
#include "crawler/records.h"

namespace audit::detail {

enum UrlFlag : std::uint8_t {
    kUrlBroken = 1,      // a broken link
    kUrlRedirected = 2,  // a redirect to a URL with another key
    kUrlNoindex = 4,     // a crawled noindex page
    kUrlListed = 8,      // free for the caller (the cross-check: listed in a live sitemap)
};

class UrlFlags {
public:
    // The comparison key of a URL text; both users compare URLs by a key
    // that ignores trailing "/" and ASCII letter case.
    using KeyOf = std::string (*)(std::string_view url);

    // Marks the broken links, the redirects and the noindex pages. A
    // redirect whose target has the same key (only a trailing slash or
    // letter case changed) is not marked. `more_urls` sizes the map for the
    // URLs the caller marks afterwards.
    UrlFlags(KeyOf key_of, std::span<const crawler::CrawledPage> pages,
             std::span<const crawler::BrokenLink> broken,
             std::span<const crawler::RedirectLink> redirects, std::size_t more_urls = 0);

    void mark(std::string_view url, std::uint8_t flags) { mark_key(key_of_(url), flags); }
    // The flags of the URL's key; 0 when it was never marked.
    std::uint8_t of(std::string_view url) const {
        const std::uint8_t* f = map_.find(key_of_(url));
        return f == nullptr ? 0 : *f;
    }

private:
    void mark_key(std::string_view key, std::uint8_t flags) { *map_.try_emplace(key, 0).first |= flags; }

    KeyOf key_of_;
    TextMap<std::uint8_t> map_;
};

}  // namespace audit::detail
