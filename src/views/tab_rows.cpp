/*
 * Each accessor builds a key from its tab's filter fields and the parsed search text. It then asks
 * that tab's cache in app.tab_caches for a result keyed by results_version, the source list's size
 * and that key, handing it a lambda that runs the matching filter or count function. The counters
 * pass an empty key, so only the list's version and size matter to them. The preview caches the
 * row's position rather than its address.
 */
#include "views/tab_rows.h"

#include "views/page_tabs.h"
#include "views/row_filter.h"
#include "views/serp_preview.h"
#include "views/site_tabs.h"

namespace views {

std::span<const std::size_t> shown_broken_links(app::CrawlmereApp& app) {
    // make_query runs on every call, hit or miss; the lambda reads the key by reference, so it
    // filters with exactly the values the cache compares.
    std::pair key{app.broken_filter, make_query(app.broken_search)};
    return app.tab_caches.broken_links.get(app.results_version, app.broken_links.size(), key, [&] {
        return filter_broken_links(app.broken_links, key.first, key.second);
    });
}

std::span<const std::size_t> shown_redirects(app::CrawlmereApp& app) {
    std::pair key{app.redirect_filter, make_query(app.redirect_search)};
    return app.tab_caches.redirects.get(app.results_version, app.redirects.size(), key, [&] {
        return filter_redirects(app.redirects, key.first, key.second);
    });
}

// The counts cover the whole list, so filter and search changes do not recompute them.
const app::RedirectCounts& redirect_counts(app::CrawlmereApp& app) {
    return app.tab_caches.redirect_counts.get(app.results_version, app.redirects.size(), {},
                                              [&] { return count_redirects(app.redirects); });
}

std::span<const std::size_t> shown_image_issues(app::CrawlmereApp& app) {
    std::tuple key{app.image_filter, app.image_format_filter, make_query(app.image_search)};
    return app.tab_caches.image_issues.get(app.results_version, app.image_issues.size(), key, [&] {
        return filter_image_issues(app.image_issues, std::get<0>(key), std::get<1>(key),
                                   std::get<2>(key));
    });
}

std::span<const std::size_t> shown_meta_rows(app::CrawlmereApp& app) {
    std::pair key{app.meta_filter, make_query(app.meta_search)};
    return app.tab_caches.meta_rows.get(app.results_version, app.meta_rows.size(), key, [&] {
        return filter_meta_rows(app.meta_rows, key.first, key.second);
    });
}

const app::MetaCounts& meta_counts(app::CrawlmereApp& app) {
    return app.tab_caches.meta_counts.get(app.results_version, app.meta_rows.size(), {},
                                          [&] { return count_meta_rows(app.meta_rows); });
}

std::span<const std::size_t> shown_onpage_rows(app::CrawlmereApp& app) {
    std::pair key{app.onpage_issues_only, make_query(app.onpage_search)};
    return app.tab_caches.onpage_rows.get(app.results_version, app.onpage_rows.size(), key, [&] {
        return filter_onpage_rows(app.onpage_rows, key.first, key.second);
    });
}

std::span<const std::size_t> shown_speed_rows(app::CrawlmereApp& app) {
    std::pair key{app.speed_issues_only, make_query(app.speed_search)};
    return app.tab_caches.speed_rows.get(app.results_version, app.speed_rows.size(), key, [&] {
        return filter_speed_rows(app.speed_rows, key.first, key.second);
    });
}

// find turns the pointer find_preview_row returns into a position in meta_rows, or nullopt when no
// row matches preview_url.
const audit::MetaAuditRow* preview_row(app::CrawlmereApp& app) {
    const auto find = [&]() -> std::optional<std::size_t> {
        const audit::MetaAuditRow* row = find_preview_row(app.meta_rows, app.preview_url);
        if (row == nullptr) return std::nullopt;
        return static_cast<std::size_t>(row - app.meta_rows.data());
    };
    const std::optional<std::size_t>& at = app.tab_caches.preview_row.get(
        app.results_version, app.meta_rows.size(), app.preview_url, find);
    // The position becomes a pointer into the current meta_rows on every call, rather than one
    // stored from the last computation.
    return at ? &app.meta_rows[*at] : nullptr;
}

}  // namespace views
