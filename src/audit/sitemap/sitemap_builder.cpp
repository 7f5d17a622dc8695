#include "audit/sitemap/sitemap_builder.h"

#include "audit/sitemap/sitemap.h"
#include "audit/sitemap/xml_text.h"

namespace sitemap {

void SitemapBuilder::add_pages(std::span<const crawler::CrawledPage> pages, std::size_t first) {
    if (first != added_ || first > pages.size()) {
        clear();
        first = 0;
    }
    for (std::size_t i = first; i < pages.size(); ++i) {
        if (is_sitemap_page(pages[i]) && urls_.insert(pages[i].url).second) stale_ = true;
    }
    added_ = pages.size();
}

void SitemapBuilder::clear() {
    urls_.clear();
    added_ = 0;
    stale_ = true;
}

const std::string& SitemapBuilder::xml() {
    if (!stale_) return xml_;
    std::size_t size = detail::kXmlHead.size() + detail::kXmlTail.size();
    for (const auto& u : urls_) size += detail::entry_size_hint(u);
    xml_.clear();
    xml_.reserve(size);
    xml_ += detail::kXmlHead;
    for (const auto& u : urls_) detail::append_entry(xml_, u);
    xml_ += detail::kXmlTail;
    stale_ = false;
    return xml_;
}

}  // namespace sitemap
