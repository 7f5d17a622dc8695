#pragma once
// The site's XML sitemaps, read for two purposes by two walkers that share
// one loc scanner: the live walker collects the page URLs the live sitemaps
// list (reported, never queued); the seeding walker puts the unseen pages of
// "/sitemap.xml" and "/sitemap_index.xml" into the crawl queue once, when it
// runs dry. Both follow one level of nesting, at most 10 nested documents.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "crawler/http_client.h"
#include "crawler/url.h"

namespace crawler {

// Nested sitemaps taken from the first pass of one walker.
inline constexpr std::size_t kMaxNestedSitemaps = 10;
// Sitemap documents one crawl reads at most. The seeding walker reads at
// most its two candidates and 10 nested ones; the live walker gets the rest.
inline constexpr std::size_t kMaxSitemapDocumentsPerCrawl = 50;
inline constexpr std::size_t kSeedingMaxDocuments = 2 + kMaxNestedSitemaps;
inline constexpr std::size_t kLiveMaxDocuments = kMaxSitemapDocumentsPerCrawl - kSeedingMaxDocuments;

// The text of every <loc> element, in document order, duplicates kept. The
// tags are matched exactly ("<loc>", "</loc>"); inside, CDATA sections are
// unwrapped, the five predefined entities and numeric character references
// are decoded, and the result is trimmed. Empty locs are dropped.
std::vector<std::string> extract_sitemap_locs(std::string_view document);

// Asked between documents; true ends the walk with what it has.
using StopCheck = std::function<bool()>;

// The same-site page URLs (clean form, first-found order, no duplicates) of
// the robots.txt sitemaps and the base URL's "/sitemap.xml" and
// "/sitemap_index.xml", read with the discovery client, plus those of the
// sitemaps they list. Reads at most `max_documents` documents.
std::vector<std::string> fetch_live_sitemap_urls(const HttpClient& discovery, const Url& base,
                                                 const std::vector<std::string>& robots_sitemaps,
                                                 const StopCheck& should_stop,
                                                 std::size_t max_documents = kLiveMaxDocuments);

// Queues the same-site page URLs of "/sitemap.xml", "/sitemap_index.xml" and
// the sitemaps they list that the seen set does not hold yet, read with the
// page client (a sitemap that redirects is not read). Each queued URL enters
// the seen set and maps to the sitemap's URL text in `found_on`.
void seed_from_sitemaps(const HttpClient& page_client, const Url& base,
                        std::unordered_set<std::string>& seen, std::deque<Url>& queue,
                        std::unordered_map<std::string, std::string>& found_on,
                        const StopCheck& should_stop,
                        std::size_t max_documents = kSeedingMaxDocuments);

// The same walk for a caller that keeps its own record of the URLs seen:
// each same-site page URL (clean form) goes to `take` with its sitemap's URL
// text, in document order, duplicates included.
using SeedTake = std::function<void(Url url, const std::string& sitemap)>;
void seed_from_sitemaps(const HttpClient& page_client, const Url& base, const SeedTake& take,
                        const StopCheck& should_stop, std::size_t max_documents = kSeedingMaxDocuments);

}  // namespace crawler
