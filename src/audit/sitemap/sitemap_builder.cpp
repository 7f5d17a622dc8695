/*
 * Keeps the generated sitemap XML current as a scan appends pages. add_pages copies the URLs of
 * new sitemap pages into the arena and queues their views in pending_. xml() sorts that queue,
 * merges it into the sorted distinct list and rewrites the text only when the list grew. stale_
 * records that xml_ no longer matches sorted_, and added_ records how much of the page list has
 * been read.
 */
#include "audit/sitemap/sitemap_builder.h"

#include <algorithm>
#include <iterator>

#include "audit/sitemap/sitemap.h"
#include "audit/sitemap/xml_text.h"

namespace audit::sitemap {

void SitemapBuilder::add_pages(std::span<const crawler::CrawledPage> pages, std::size_t first) {
    // If first does not continue where the last call stopped, or lies past the end, the list was
    // replaced or shortened, so the builder rereads it from index 0.
    if (first != added_ || first > pages.size()) {
        clear();
        first = 0;
    }
    for (std::size_t i = first; i < pages.size(); ++i) {
        if (is_sitemap_page(pages[i])) pending_.push_back(arena_.store(pages[i].url));
    }
    added_ = pages.size();
}

void SitemapBuilder::clear() {
    // Assigning a fresh arena frees the old blocks; the views into them in sorted_ and pending_
    // are cleared in the same call.
    arena_ = audit::detail::TextArena();
    sorted_.clear();
    pending_.clear();
    added_ = 0;
    stale_ = true;
}

const std::string& SitemapBuilder::xml() {
    if (!pending_.empty()) {
        // string_view compares with char_traits<char>, i.e. as unsigned bytes.
        std::sort(pending_.begin(), pending_.end());
        std::vector<std::string_view> merged;
        merged.reserve(sorted_.size() + pending_.size());
        std::merge(sorted_.begin(), sorted_.end(), pending_.begin(), pending_.end(),
                   std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        // If every pending URL was already present, merged keeps sorted_'s size, and the text is
        // not rewritten.
        stale_ = stale_ || merged.size() != sorted_.size();
        sorted_ = std::move(merged);
        pending_.clear();
    }
    // A read with nothing new returns the cached text without work.
    if (!stale_) return xml_;
    detail::write_document(xml_, sorted_);
    stale_ = false;
    return xml_;
}

}  // namespace audit::sitemap
