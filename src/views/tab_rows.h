#pragma once
// The rows each result tab shows in this frame, its whole-list counters and
// the preview's row, through the application's tab caches (app/tab_cache.h):
// computed afresh only when the result lists, the tab's filter values or its
// query changed since they were last asked for, and then equal to the pure
// functions of views/site_tabs.h and views/page_tabs.h. A tab asks once, at
// the top of its frame; the table, the empty-state choice and both exports
// read what it got.

#include <cstddef>
#include <span>

#include "app/app_state.h"
#include "audit/rows.h"

namespace views {

std::span<const std::size_t> shown_broken_links(app::CrawlmereApp& app);
std::span<const std::size_t> shown_redirects(app::CrawlmereApp& app);
const app::RedirectCounts& redirect_counts(app::CrawlmereApp& app);
std::span<const std::size_t> shown_image_issues(app::CrawlmereApp& app);

std::span<const std::size_t> shown_meta_rows(app::CrawlmereApp& app);
const app::MetaCounts& meta_counts(app::CrawlmereApp& app);
std::span<const std::size_t> shown_onpage_rows(app::CrawlmereApp& app);
std::span<const std::size_t> shown_speed_rows(app::CrawlmereApp& app);

// find_preview_row of meta_rows and preview_url; null when it finds nothing.
const audit::MetaAuditRow* preview_row(app::CrawlmereApp& app);

}  // namespace views
