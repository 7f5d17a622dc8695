#include "crawler/sitemaps.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/text.h"
#include "crawler/url_helpers.h"

namespace crawler {

namespace {

constexpr std::string_view kLocOpen = "<loc>";
constexpr std::string_view kLocClose = "</loc>";
constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character a reference such as "amp" or "#x26" (without '&' and ';')
// stands for; none when it is not one XML defines.
std::optional<std::uint32_t> reference_value(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9') {
            d = ch - '0';
        } else if (hex && ch >= 'a' && ch <= 'f') {
            d = ch - 'a' + 10;
        } else if (hex && ch >= 'A' && ch <= 'F') {
            d = ch - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (!is_xml_char(value)) return std::nullopt;
    return value;
}

// Element text to its characters: CDATA sections taken as written, character
// and entity references decoded; an unknown reference stays as written.
std::string decode_xml_text(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] == '<' && raw.substr(i, kCdataOpen.size()) == kCdataOpen) {
            const std::size_t start = i + kCdataOpen.size();
            std::size_t end = raw.find(kCdataClose, start);
            if (end == std::string_view::npos) end = raw.size();
            out.append(raw.substr(start, end - start));
            i = std::min(raw.size(), end + kCdataClose.size());
            continue;
        }
        if (raw[i] == '&') {
            const std::size_t semi = raw.find(';', i + 1);
            if (semi != std::string_view::npos && semi - i <= 12) {
                if (const auto c = reference_value(raw.substr(i + 1, semi - i - 1))) {
                    text::append_utf8(out, static_cast<char32_t>(*c));
                    i = semi + 1;
                    continue;
                }
            }
        }
        out.push_back(raw[i]);
        ++i;
    }
    return out;
}

// Where the "</loc>" that closes an element whose text starts at `from` is;
// a CDATA section may hold the tag's bytes without closing the element.
std::size_t find_loc_close(std::string_view doc, std::size_t from) {
    for (;;) {
        const std::size_t close = doc.find(kLocClose, from);
        if (close == std::string_view::npos) return close;
        const std::size_t cdata = doc.substr(from, close - from).find(kCdataOpen);
        if (cdata == std::string_view::npos) return close;
        const std::size_t cdata_end = doc.find(kCdataClose, from + cdata + kCdataOpen.size());
        if (cdata_end == std::string_view::npos) return std::string_view::npos;
        from = cdata_end + kCdataClose.size();
    }
}

bool is_nested_sitemap(std::string_view loc) { return text::ends_with_ascii_ci(loc, ".xml"); }

// The loc as a same-site page URL in clean form, or none.
std::optional<Url> page_url_of(std::string_view loc, const Url& base) {
    auto parsed = Url::parse(loc);
    if (!parsed) return std::nullopt;
    Url url = clean_url(std::move(parsed).value());
    if (!same_site(base, url) || is_non_html_asset(url)) return std::nullopt;
    return url;
}

// Reads sitemap documents for one walker, counting them against its bound
// and asking the stop check before each one.
class DocumentReader {
public:
    DocumentReader(const HttpClient& client, const StopCheck& should_stop, std::size_t max_documents)
        : client_(client), should_stop_(should_stop), left_(max_documents) {}

    // False once the walk must end (stopped or out of documents).
    bool can_read() {
        if (left_ == 0) return false;
        if (should_stop_ && should_stop_()) {
            left_ = 0;
            return false;
        }
        return true;
    }

    // The locs of one document; empty when it cannot be read. A text that is
    // not an absolute http(s) URL fails like a request, without counting.
    std::vector<std::string> read(std::string_view address) {
        auto url = Url::parse(address);
        if (!url || !url.value().is_http()) return {};
        --left_;
        HttpResult result = client_.get_blocking(url.value().str(), BodyRule::if_success(kMaxSitemapBodyBytes));
        if (!result.ok()) return {};
        const HttpResponse& response = result.response();
        if (response.status < 200 || response.status > 299 || !response.body || response.body_error) return {};
        return extract_sitemap_locs(*response.body);
    }

private:
    const HttpClient& client_;
    const StopCheck& should_stop_;
    std::size_t left_;
};

// "/sitemap.xml" and "/sitemap_index.xml" of the base URL's origin (an
// absolute path keeps none of the base's query or fragment).
std::vector<std::string> default_sitemaps(const Url& base) {
    std::vector<std::string> out;
    for (std::string_view path : {"/sitemap.xml", "/sitemap_index.xml"}) {
        if (auto url = Url::parse(path, base)) out.push_back(url.value().str());
    }
    return out;
}

// One walk: the candidates in order, then the sitemaps they list (one level,
// at most kMaxNestedSitemaps; with `unique_nested` one listed twice is taken
// once). Every other loc goes to take_page(loc, address of its sitemap).
template <class TakePage>
void walk_sitemaps(DocumentReader& reader, const std::vector<std::string>& candidates, bool unique_nested,
                   TakePage&& take_page) {
    std::deque<std::string> nested;
    for (const std::string& candidate : candidates) {
        if (!reader.can_read()) break;
        for (const std::string& loc : reader.read(candidate)) {
            if (!is_nested_sitemap(loc)) {
                take_page(loc, candidate);
                continue;
            }
            const bool listed = unique_nested && std::find(nested.begin(), nested.end(), loc) != nested.end();
            if (nested.size() < kMaxNestedSitemaps && !listed) nested.push_back(loc);
        }
    }
    while (!nested.empty() && reader.can_read()) {
        const std::string sitemap = std::move(nested.front());
        nested.pop_front();
        for (const std::string& loc : reader.read(sitemap)) take_page(loc, sitemap);
    }
}

}  // namespace

std::vector<std::string> extract_sitemap_locs(std::string_view document) {
    std::vector<std::string> locs;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = document.find(kLocOpen, pos);
        if (open == std::string_view::npos) break;
        const std::size_t start = open + kLocOpen.size();
        const std::size_t close = find_loc_close(document, start);
        if (close == std::string_view::npos) break;
        const std::string_view raw = document.substr(start, close - start);
        if (raw.find_first_of("&<") == std::string_view::npos) {
            const std::string_view trimmed = text::trim_view(raw);
            if (!trimmed.empty()) locs.emplace_back(trimmed);
        } else {
            std::string decoded = decode_xml_text(raw);
            const std::string_view trimmed = text::trim_view(decoded);
            if (!trimmed.empty()) locs.emplace_back(trimmed);
        }
        pos = close + kLocClose.size();
    }
    return locs;
}

std::vector<std::string> fetch_live_sitemap_urls(const HttpClient& discovery, const Url& base,
                                                 const std::vector<std::string>& robots_sitemaps,
                                                 const StopCheck& should_stop, std::size_t max_documents) {
    std::vector<std::string> candidates = robots_sitemaps;
    for (std::string& s : default_sitemaps(base)) {
        if (std::find(candidates.begin(), candidates.end(), s) == candidates.end()) candidates.push_back(std::move(s));
    }

    std::vector<std::string> live;
    std::unordered_set<std::string> live_seen;
    DocumentReader reader(discovery, should_stop, max_documents);
    walk_sitemaps(reader, candidates, true, [&](std::string_view loc, const std::string&) {
        if (auto url = page_url_of(loc, base)) {
            if (live_seen.insert(url->str()).second) live.push_back(url->str());
        }
    });
    return live;
}

void seed_from_sitemaps(const HttpClient& page_client, const Url& base, const SeedTake& take,
                        const StopCheck& should_stop, std::size_t max_documents) {
    DocumentReader reader(page_client, should_stop, max_documents);
    walk_sitemaps(reader, default_sitemaps(base), false, [&](std::string_view loc, const std::string& sitemap) {
        if (auto url = page_url_of(loc, base)) take(std::move(*url), sitemap);
    });
}

void seed_from_sitemaps(const HttpClient& page_client, const Url& base, std::unordered_set<std::string>& seen,
                        std::deque<Url>& queue, std::unordered_map<std::string, std::string>& found_on,
                        const StopCheck& should_stop, std::size_t max_documents) {
    const SeedTake take = [&](Url url, const std::string& sitemap) {
        std::string key = url.str();
        if (!seen.insert(key).second) return;
        found_on[std::move(key)] = sitemap;
        queue.push_back(std::move(url));
    };
    seed_from_sitemaps(page_client, base, take, should_stop, max_documents);
}

}  // namespace crawler
