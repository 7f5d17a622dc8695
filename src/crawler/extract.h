#pragma once
// Page extraction: one fetched HTML page into the per-page facts the audits
// need, plus its outgoing links for the crawl queue.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crawler/records.h"
#include "crawler/url.h"
#include "crawler/wp_signals.h"

namespace crawler {

struct PageExtract {
    std::string title;
    std::string meta_description;
    std::string og_title;
    std::string og_description;
    std::string og_image;
    std::string twitter_card;
    std::vector<std::string> mixed_content;
    std::vector<std::string> schema_types;
    std::vector<std::string> schema_errors;
    std::vector<std::pair<std::string, std::string>> hreflang;
    std::vector<std::string> generic_anchors;
    std::vector<ImageInfo> images;
    std::vector<Url> links;  // clean form, document order, duplicates kept
    std::optional<std::string> canonical;
    WpPageSignals wp_page_signals;
    std::uint64_t h1_count = 0;
    std::uint64_t word_count = 0;
    std::uint64_t content_hash = 0;
    std::uint64_t render_blocking_scripts = 0;
    std::uint64_t images_not_lazy = 0;
    bool heading_skip = false;
    bool noindex = false;
    bool has_viewport = false;
};

// Pure; never fails. page_url is the final URL of the fetch in clean form.
PageExtract extract_page_data(const Url& page_url, std::string_view html);

}  // namespace crawler
