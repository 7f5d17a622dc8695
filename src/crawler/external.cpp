/*
 * Performs the two end-phase checks of a crawl. Each external link gets its own task on a JoinSet;
 * the task completes its promise from the HTTP client's callback, and the results are drained on
 * the calling thread as they finish. The WordPress probes instead make three blocking GETs one
 * after the other and only ever set flags in the caller's signals.
 */
#include "crawler/external.h"

#include <string_view>

namespace crawler {

void check_external_link(Url link, std::string found_on, HttpClient client,
                         Promise<std::optional<BrokenLink>> promise) {
    std::string text = link.str();
    // The request is tied to the task's scope, and the link text is copied into the callback,
    // which outlives this call.
    client.get(text, BodyRule::none(), promise.scope(),
               [promise, text, found_on = std::move(found_on)](HttpResult result) {
                   // Example: a 404 gives "Ext HTTP 404", a failed connection gives "Ext Failed",
                   // and a 301 gives no broken link.
                   if (!result.ok()) {
                       promise.set_value(BrokenLink{text, "Ext Failed", found_on});
                   } else if (result.response().status >= 400) {
                       promise.set_value(
                           BrokenLink{text, "Ext HTTP " + std::to_string(result.response().status), found_on});
                   } else {
                       promise.set_value(std::nullopt);
                   }
               });
}

void run_external_checks(const Runtime& runtime, const HttpClient& page_client,
                         const std::vector<ExternalLink>& links,
                         const std::function<void(BrokenLink)>& on_broken) {
    // All checks are spawned before any is joined, so they run at the same time.
    JoinSet<std::optional<BrokenLink>> checks(runtime);
    for (const ExternalLink& external : links) {
        checks.spawn([link = external.first, found_on = external.second,
                      client = page_client](Promise<std::optional<BrokenLink>> promise) {
            check_external_link(link, found_on, client, std::move(promise));
        });
    }
    // The outer optional is empty when a task ended without a value; the inner one is empty when
    // the link works.
    while (auto finished = checks.join_next()) {
        // A check that ended without a result reports nothing.
        if (*finished && **finished) on_broken(std::move(***finished));
    }
}

void probe_wordpress(const Url& base, const HttpClient& page_client, WordPressSiteSignals& signals) {
    // Each path resolves against the base URL, so an absolute path replaces the base path; a parse
    // or request failure yields no status and leaves the flag unset.
    auto status_of = [&](std::string_view path) -> std::optional<std::uint16_t> {
        auto url = Url::parse(path, base);
        if (!url) return std::nullopt;
        HttpResult result = page_client.get_blocking(url.value().str(), BodyRule::none());
        if (!result.ok()) return std::nullopt;
        return result.response().status;
    };
    auto success = [](std::optional<std::uint16_t> s) { return s && *s >= 200 && *s <= 299; };

    if (success(status_of("/sitemap_index.xml"))) signals.sitemap_index_ok = true;
    if (success(status_of("/wp-sitemap.xml"))) signals.wp_sitemap_ok = true;
    // 405 counts as reachable along with anything below 400, so an endpoint that refuses GET still
    // sets the flag.
    if (const auto s = status_of("/xmlrpc.php"); s && (*s < 400 || *s == 405)) signals.xmlrpc_reachable = true;
}

}  // namespace crawler
