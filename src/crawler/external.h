#pragma once
// The two checks of a crawl's end phase: the links to other sites that the
// crawl collected, and the WordPress endpoints of the audited site. Both use
// the page client, which follows no redirects, and read no body.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crawler/http_client.h"
#include "crawler/records.h"
#include "crawler/runtime.h"
#include "crawler/url.h"

namespace crawler {

// One link to another site with the page text where it was first found.
using ExternalLink = std::pair<Url, std::string>;

// Checks one link: a failed request gives "Ext Failed", a status of 400 or
// above "Ext HTTP {}"; anything below 400 (redirects too) works and gives
// none. Completes `promise` once.
void check_external_link(Url link, std::string found_on, HttpClient client,
                         Promise<std::optional<BrokenLink>> promise);

// Checks every link at once and calls `on_broken` on the calling thread for
// each failed one, in the order the checks finish. Returns when all are done.
void run_external_checks(const Runtime& runtime, const HttpClient& page_client,
                         const std::vector<ExternalLink>& links,
                         const std::function<void(BrokenLink)>& on_broken);

// GETs "/sitemap_index.xml", "/wp-sitemap.xml" and "/xmlrpc.php" of the base
// URL's origin, one after the other, and sets the three probe flags of
// `signals` (2xx; 2xx; below 400 or exactly 405). Flags are only ever set.
void probe_wordpress(const Url& base, const HttpClient& page_client, WordPressSiteSignals& signals);

}  // namespace crawler
