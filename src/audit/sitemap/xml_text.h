#pragma once
// The pieces of the generated sitemap.xml text, shared by the one-shot
// generator and the incremental builder so both write the same bytes.

#include <span>
#include <string>
#include <string_view>

namespace audit::sitemap::detail {

inline constexpr std::string_view kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
inline constexpr std::string_view kXmlTail = "</urlset>\n";
inline constexpr std::string_view kEntryHead = "  <url>\n    <loc>";
inline constexpr std::string_view kEntryTail =
    "</loc>\n"
    "    <changefreq>weekly</changefreq>\n"
    "    <priority>0.8</priority>\n"
    "  </url>\n";

// Upper bound of the bytes one entry adds, for reserving.
inline std::size_t entry_size_hint(std::string_view url) {
    return kEntryHead.size() + url.size() + url.size() / 8 + kEntryTail.size();
}

// One pass over the text gives the same result as replacing "&", "<", ">",
// '"' and "'" one after another with "&" first.
inline void append_escaped(std::string& out, std::string_view url) {
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < url.size(); ++i) {
        std::string_view entity;
        switch (url[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            case '\'': entity = "&apos;"; break;
            default: continue;
        }
        out.append(url.substr(run, i - run));
        out.append(entity);
        run = i + 1;
    }
    out.append(url.substr(run));
}

inline void append_entry(std::string& out, std::string_view url) {
    out += kEntryHead;
    append_escaped(out, url);
    out += kEntryTail;
}

// Replaces `out` with the document listing `urls` (distinct, sorted).
inline void write_document(std::string& out, std::span<const std::string_view> urls) {
    std::size_t size = kXmlHead.size() + kXmlTail.size();
    for (const auto u : urls) size += entry_size_hint(u);
    out.clear();
    out.reserve(size);
    out += kXmlHead;
    for (const auto u : urls) append_entry(out, u);
    out += kXmlTail;
}

}  // namespace audit::sitemap::detail
