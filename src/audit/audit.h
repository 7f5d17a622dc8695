#pragma once
// The per-page audits: each turns one crawled HTML page into one audit row.
// They run on the GUI thread for every page as it arrives, so they stay
// cheap: one pass over each text, no allocation beyond the row they return.
// Implemented by meta_audit.cpp, onpage_audit.cpp (with the URL comparison
// helpers) and speed_url_audit.cpp.

#include <string_view>

#include "audit/rows.h"
#include "crawler/records.h"

namespace audit {

// Title and meta description with their lengths and verdicts, and the Open
// Graph and Twitter card texts, all trimmed.
MetaAuditRow audit_page_meta(const crawler::CrawledPage& page);

// Canonical verdict, plain-HTTP and thin-content flags, the page's own
// hreflang problems, and copies of the counts the On-page tab shows.
OnPageAuditRow audit_page_onpage(const crawler::CrawledPage& page);

// Speed and size verdicts, URL hygiene messages, internal-link figures,
// viewport and security headers. is_start_page exempts the scan's start page
// from the orphan flag.
SpeedUrlAuditRow audit_page_speed_url(const crawler::CrawledPage& page, bool is_start_page);

// s without any of its trailing "/" (all of them, nothing else).
std::string_view strip_trailing_slashes(std::string_view s);

// Two URL texts name the same page when they are equal after every trailing
// "/" is removed from each, ignoring ASCII letter case: the same answer as
// comparing their crawler::url_key, without building the keys.
bool same_url_ignoring_trailing_slashes(std::string_view a, std::string_view b);

}  // namespace audit
