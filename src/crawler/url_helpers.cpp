/*
 * Turns the typed start address into an http(s) URL and supplies the small tests the crawl applies
 * to links: the clean stored form, the same-site check, asset extensions, user exclusions and the
 * comparison key. The functions share no state and can be called in any order; normalize_start_url
 * and clean_url both drop the fragment.
 */
#include "crawler/url_helpers.h"

#include <array>

#include "common/text.h"

namespace crawler {

common::Result<Url> normalize_start_url(std::string_view typed) {
    const std::string_view trimmed = text::trim_view(typed);
    if (trimmed.empty()) return common::fail("Please enter a website URL.");

    std::string address;
    if (text::starts_with_ascii_ci(trimmed, "http://") || text::starts_with_ascii_ci(trimmed, "https://")) {
        address.assign(trimmed);
    } else {
        address.reserve(trimmed.size() + 8);
        address.append("https://").append(trimmed);
    }

    auto parsed = Url::parse(address);
    if (!parsed) return common::fail("Invalid URL: " + parsed.error());
    Url url = std::move(parsed).value();
    if (!url.host()) return common::fail("URL must include a domain name (e.g. https://example.com).");
    url.clear_fragment();
    return url;
}

Url clean_url(Url url) {
    url.clear_fragment();
    // An empty path becomes "/"; set_path has no effect on a URL with an opaque path, so such a
    // URL keeps its empty path.
    if (url.path().empty()) url.set_path("/");
    return url;
}

namespace {

std::string_view without_www(std::string_view host) {
    if (host.substr(0, 4) == "www.") host.remove_prefix(4);
    return host;
}

}  // namespace

bool same_site(const Url& a, const Url& b) {
    const auto ha = a.host();
    const auto hb = b.host();
    if (!ha || !hb) return false;
    return text::iequals_ascii(without_www(*ha), without_www(*hb));
}

bool is_non_html_asset(const Url& url) {
    static constexpr std::array<std::string_view, 26> kExtensions = {
        ".png", ".jpg", ".jpeg", ".gif", ".webp", ".avif", ".svg", ".ico", ".bmp",  // images
        ".css", ".js", ".mjs", ".json", ".xml",                                     // styles, scripts, data
        ".pdf", ".zip", ".rar", ".7z",                                              // documents, archives
        ".mp4", ".mp3", ".wav", ".webm",                                            // audio, video
        ".woff", ".woff2", ".ttf", ".eot",                                          // fonts
    };
    // Each extension holds one dot, its first byte: the path ends with one
    // exactly when its text from the last dot on is that extension.
    const std::string_view path = url.path();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view tail = path.substr(dot);
    // The longest listed extension, ".woff2", has six bytes, so a longer tail cannot match; the
    // check also keeps the copy inside lowered.
    if (tail.size() > 6) return false;
    char lowered[6];
    for (std::size_t i = 0; i < tail.size(); ++i) lowered[i] = text::ascii_lower(tail[i]);
    const std::string_view ext(lowered, tail.size());
    for (std::string_view e : kExtensions) {
        if (e == ext) return true;
    }
    return false;
}

bool should_exclude_url(std::string_view url, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return false;
    // The URL is lower-cased once; each pattern is trimmed and lower-cased into one reused buffer.
    const std::string lowered = text::ascii_lower(url);
    std::string pattern;
    for (const std::string& raw : patterns) {
        pattern.assign(text::trim_view(raw));
        if (pattern.empty()) continue;
        text::ascii_lower_in_place(pattern);
        if (lowered.find(pattern) != std::string::npos) return true;
    }
    return false;
}

std::string url_key(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return text::ascii_lower(url);
}

}  // namespace crawler
