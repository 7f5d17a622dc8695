#pragma once
// The generated sitemap.xml kept current while a scan appends pages. Adding
// pages only copies the new sitemap URLs aside; they are sorted into the URL
// list, and the XML text is written, when the text is read after a change.
//
// Contract for the caller (the frame update):
//   - After a frame appended pages, call add_pages(pages, first) with `first`
//     the index of the first page appended in that frame, i.e. the value of
//     size() before the frame. Only pages[first, end) are read; the cost is
//     proportional to their number.
//   - Pages before `first` must be the pages already added, unchanged. If
//     `first` differs from size(), the builder rebuilds itself from the whole
//     list once.
//   - Call clear() when a new scan empties the list.
//   - Read xml() where the text is needed (the Sitemap tab, save, copy); it
//     equals sitemap::generate_sitemap_xml of the same list. A read after
//     pages were added costs one merge and one write of the whole text; a
//     read without changes in between costs nothing.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/text_map.h"
#include "crawler/records.h"

namespace audit::sitemap {

class SitemapBuilder {
public:
    void add_pages(std::span<const crawler::CrawledPage> pages, std::size_t first);
    void clear();
    const std::string& xml();
    // Number of pages registered.
    std::size_t size() const { return added_; }

private:
    audit::detail::TextArena arena_;        // the URL texts
    std::vector<std::string_view> sorted_;  // distinct, in byte order
    std::vector<std::string_view> pending_;  // added since the last read
    std::string xml_;
    bool stale_ = true;
    std::size_t added_ = 0;
};

}  // namespace audit::sitemap
