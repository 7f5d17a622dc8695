#pragma once
// Page extraction: one fetched HTML page into the per-page facts the audits
// need, plus its outgoing links for the crawl queue.

#include <string_view>
#include <vector>

#include "crawler/records.h"
#include "crawler/url.h"
#include "crawler/wp_signals.h"

namespace crawler {

struct PageExtract : PageFacts {
    std::vector<Url> links;  // clean form, document order, duplicates kept
    WpPageSignals wp_page_signals;
};

// Pure; never fails. page_url is the final URL of the fetch in clean form.
PageExtract extract_page_data(const Url& page_url, std::string_view html);

}  // namespace crawler
