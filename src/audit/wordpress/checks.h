#pragma once
// The WordPress checks of a scan: a short fixed-order list built from the
// site's WordPress signals and its crawled pages.

#include <vector>

#include "audit/rows.h"
#include "crawler/records.h"

namespace audit::wordpress {

// The crawl's site-wide record, under the name this unit has always used.
using crawler::WordPressSiteSignals;

// Empty for a site that showed no WordPress marker; otherwise the plug-in,
// permalink, sitemap, caching and media items, then the thin-archive,
// XML-RPC and version items when they apply.
std::vector<WpCheckItem> build_wp_audit_checks(const WordPressSiteSignals& signals,
                                               const std::vector<crawler::CrawledPage>& pages);

}  // namespace audit::wordpress
