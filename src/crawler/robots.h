#pragma once
// robots.txt of the crawled site, read once at the start of a crawl and
// reported, never obeyed. Only the groups for "*" and "googlebot" apply;
// their Disallow and Allow values, and the Sitemap lines of the whole file,
// are collected.

#include <string_view>

#include "crawler/http_client.h"
#include "crawler/records.h"
#include "crawler/url.h"

namespace crawler {

// Reads a robots.txt body. Groups are runs of consecutive User-agent lines
// followed by their rules; a group applies when any of its agents is "*" or
// "googlebot" (ASCII case ignored). Field names may have white space before
// the colon, a leading UTF-8 byte-order mark is skipped, "#" starts a
// comment, and lines end at LF, CR LF or a lone CR. The result holds the
// body as `content`, both rule lists, the sitemap lines and the two flags;
// `found` is left false (the caller knows whether the file was found).
RobotsAudit parse_robots_txt(std::string_view content);

// GET "/robots.txt" of the base URL's origin with the discovery client
// (which follows up to 5 redirects). Not found, a failed request or a
// non-2xx answer give the empty audit; a 2xx body that cannot be read gives
// `found` with empty content. Bodies are read up to 500 KiB.
RobotsAudit check_robots_txt(const Url& base, const HttpClient& discovery);

}  // namespace crawler
