/*
 * Builds the per-URL status flags that compute_sitemap_cross_check reads. Each broken link is
 * marked broken, and each noindex page is marked noindex. A redirect is marked redirected only
 * when its requested and final URLs give different keys. The map is sized for the broken and
 * redirect entries plus more_urls that the caller adds afterwards.
 */
#include "audit/url_flags.h"

namespace audit::detail {

UrlFlags::UrlFlags(KeyOf key_of, std::span<const crawler::CrawledPage> pages,
                   std::span<const crawler::BrokenLink> broken,
                   std::span<const crawler::RedirectLink> redirects, std::size_t more_urls)
    : key_of_(key_of), map_(more_urls + broken.size() + redirects.size()) {
    for (const auto& b : broken) mark(b.url, kUrlBroken);
    for (const auto& r : redirects) {
        const std::string from = key_of_(r.requested);
        // Comparing keys rather than raw text drops redirects such as "/Shop" to "/shop/" when the
        // key function is norm_url_key.
        if (from == key_of_(r.final_url)) continue;
        // The key is already computed, so it is marked directly instead of being keyed again.
        mark_key(from, kUrlRedirected);
    }
    for (const auto& p : pages) {
        if (p.noindex) mark(p.url, kUrlNoindex);
    }
}

}  // namespace audit::detail
