#pragma once
// The generated sitemap.xml kept current while a scan appends pages. Adding
// pages only inserts their URLs into an ordered set; the XML text is written
// when it is read and the set changed since the last read.
//
// Contract for the caller (the frame update):
//   - After a frame appended pages, call add_pages(pages, first) with `first`
//     the index of the first page appended in that frame, i.e. the value of
//     size() before the frame. Only pages[first, end) are read.
//   - Pages before `first` must be the pages already added, unchanged. If
//     `first` differs from size(), the builder rebuilds itself from the whole
//     list once.
//   - Call clear() when a new scan empties the list.
//   - Read xml() where the text is needed (the Sitemap tab, save, copy); it
//     equals sitemap::generate_sitemap_xml of the same list. Reading costs a
//     full write only after pages changed the URL set.

#include <cstddef>
#include <set>
#include <span>
#include <string>

#include "crawler/records.h"

namespace sitemap {

class SitemapBuilder {
public:
    void add_pages(std::span<const crawler::CrawledPage> pages, std::size_t first);
    void clear();
    const std::string& xml();
    // Distinct URLs in the sitemap.
    std::size_t url_count() const { return urls_.size(); }
    // Number of pages registered.
    std::size_t size() const { return added_; }

private:
    std::set<std::string> urls_;  // std::less<std::string> compares unsigned bytes
    std::string xml_;
    bool stale_ = true;
    std::size_t added_ = 0;
};

}  // namespace sitemap
