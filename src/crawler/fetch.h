#pragma once
// The fetch of one URL of the crawled site: a GET, redirects traced by hand
// (the page client never follows them), loop and chain-length detection,
// Location checks, the HTML test, the body read and the page extraction.
// Every failure is one of the outcome's variants.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "crawler/extract.h"
#include "crawler/http_client.h"
#include "crawler/page_links.h"
#include "crawler/runtime.h"
#include "crawler/url.h"

namespace crawler {

// The redirect responses followed before the final one.
struct RedirectChain {
    std::string chain;       // status codes in the order received, joined by " -> "
    std::uint64_t hops = 0;  // number of redirect responses, 1 to 7
};

namespace outcome {

// A final response below 300 whose content is HTML and whose body was read.
struct HtmlPage {
    std::string url;  // as requested
    Url final_url;    // clean form
    std::string found_on;
    PageExtract extract;
    std::optional<std::string> cache_header;  // "name: value"
    std::optional<RedirectChain> redirect_chain;
    std::uint64_t response_ms = 0;  // first request to end of the body read
    std::uint64_t size = 0;         // bytes of the decoded page text
    std::uint16_t status = 0;
    bool hsts = false;
    bool x_content_type_options = false;
    // With link rules: extract.links folded and classified here (and
    // extract.links left empty); without: empty.
    std::vector<PageLink> links;
};

// A final response below 300 whose content is not HTML.
struct NonHtml {
    std::string url;
    Url final_url;
    std::string found_on;
    std::optional<RedirectChain> redirect_chain;
};

// A redirect chain given up: a target repeated, or an eighth redirect.
struct RedirectFailure {
    std::string url;
    std::string last_target;
    std::string chain;
    std::string message;  // "Redirect Loop" or "Too Many Redirects (8+)"
    std::string found_on;
    std::uint64_t hops = 0;
    bool is_loop = false;
};

struct Failure {
    std::string url;  // as requested, also when a later hop failed
    std::string message;
    std::string found_on;
};

}  // namespace outcome

using FetchOutcome =
    std::variant<outcome::HtmlPage, outcome::NonHtml, outcome::RedirectFailure, outcome::Failure>;

// The requested URL text of any outcome.
const std::string& outcome_url(const FetchOutcome& o);

// Most requests of one fetch; the eighth redirect response ends it.
inline constexpr std::size_t kMaxFetchRequests = 8;

// Runs one fetch on the client's runtime as a task of a join set. The
// outcome completes `promise` exactly once; an unexpected fault inside the
// fetch becomes a Failure "Request Failed" for the URL, so the task never
// ends without a result unless it is aborted. With `rules`, an HTML page's
// links are summarised by them on the extracting worker (HtmlPage::links).
void fetch_single(Url url, std::string found_on, HttpClient client, Promise<FetchOutcome> promise,
                  std::shared_ptr<const LinkRules> rules = nullptr);

// Starts fetch_single as a task of a join set, from the calling thread (no
// worker is needed to start a request).
void spawn_fetch(JoinSet<FetchOutcome>& set, Url url, std::string found_on, HttpClient client,
                 std::shared_ptr<const LinkRules> rules = nullptr);

// The content-type rule of a fetch: no Content-Type, or one that cannot be
// read as text, is HTML; otherwise the value, ASCII-lower-cased, must contain
// "text/html" or "application/xhtml".
bool is_html_response(const HttpHead& head);

// The first cache header of a response, "name: value", in the order
// x-litespeed-cache, x-wp-super-cache, x-cache, cf-cache-status.
std::optional<std::string> cache_header_of(const HttpHead& head);

}  // namespace crawler
