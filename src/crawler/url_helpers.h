#pragma once
// How the crawl sees URLs: the typed start address, the clean form that is
// stored and compared, the same-site test, file types that are not pages,
// the user's exclusions, and the key that compares URLs across lists.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "crawler/url.h"

namespace crawler {

// The typed start address as an http(s) URL without fragment. A text that
// does not begin with "http://" or "https://" (any letter case) gets
// "https://" in front. Failures: "Please enter a website URL.",
// "Invalid URL: {}" with the parser's description, and "URL must include a
// domain name (e.g. https://example.com).".
common::Result<Url> normalize_start_url(std::string_view typed);

// The fragment removed and an empty path made "/".
Url clean_url(Url url);

// Hosts equal ignoring ASCII case after one leading "www." is removed from
// each; scheme, port, user information, path and query do not count. False
// when either URL has no host.
bool same_site(const Url& a, const Url& b);

// True when the path ends with the extension of a file type that is not a
// page (images, styles, scripts, data, documents, archives, media, fonts).
bool is_non_html_asset(const Url& url);

// True when, ignoring ASCII case, the URL text contains one of the patterns
// (each trimmed of white space; empty patterns never match).
bool should_exclude_url(std::string_view url, const std::vector<std::string>& patterns);

// The key that compares URLs across lists: every trailing "/" removed and
// ASCII letters lower-cased; nothing trimmed.
std::string url_key(std::string_view url);

}  // namespace crawler
