#include "crawler/wp_signals.h"

#include <array>
#include <cstdint>

#include "common/text.h"

namespace crawler {

namespace {

// The markers, in ASCII lower case. A page matches a marker where its text,
// with A-Z lower-cased, equals it.
enum Marker : std::uint8_t {
    kWpContent,
    kWpIncludes,
    kWpJson,
    kContentWordPress,
    kGenerator,
    kYoastSeo,
    kYoastSchema,
    kRankMathWords,
    kRankMathDash,
    kAioseo,
    kAllInOneSeo,
    kMarkerCount,
};

constexpr std::array<std::string_view, kMarkerCount> kMarkers = {
    "/wp-content/",
    "/wp-includes/",
    "wp-json",
    "content=\"wordpress",
    "name=\"generator\" content=\"wordpress ",
    "yoast seo",
    "yoast-schema-graph",
    "rank math",
    "rank-math",
    "aioseo",
    "all in one seo",
};

constexpr std::uint16_t bit(Marker m) { return static_cast<std::uint16_t>(1u << m); }
constexpr std::uint16_t kWordPressMarkers = bit(kWpContent) | bit(kWpIncludes) | bit(kWpJson) | bit(kContentWordPress);
constexpr std::uint16_t kYoastMarkers = bit(kYoastSeo) | bit(kYoastSchema);
constexpr std::uint16_t kRankMathMarkers = bit(kRankMathWords) | bit(kRankMathDash);
constexpr std::uint16_t kAioseoMarkers = bit(kAioseo) | bit(kAllInOneSeo);

constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; }

// The first two bytes of each marker, in every letter case, as 16-bit keys
// in a bit set of 8 KiB: most positions of a page are ruled out by one
// look-up of its raw bytes, with no lower-cased copy of the page.
class MarkerStarts {
public:
    MarkerStarts() {
        for (unsigned c = 0; c < 256; ++c) folded_[c] = fold(static_cast<unsigned char>(c));
        for (std::size_t m = 0; m < kMarkerCount; ++m) {
            by_first_[static_cast<unsigned char>(kMarkers[m][0])] |= static_cast<std::uint16_t>(1u << m);
        }
        for (std::string_view m : kMarkers) {
            for (unsigned char a : cases(m[0])) {
                for (unsigned char b : cases(m[1])) {
                    const std::size_t k = key(a, b);
                    bits_[k / 64] |= std::uint64_t{1} << (k % 64);
                }
            }
        }
    }

    bool may_start(unsigned char a, unsigned char b) const {
        const std::size_t k = key(a, b);
        return (bits_[k / 64] >> (k % 64)) & 1u;
    }

    // The markers that begin with this byte, A-Z folded to lower case.
    std::uint16_t starting_with(unsigned char a) const { return by_first_[folded_[a]]; }

    // The marker, compared with A-Z folded to lower case, starts at `at`.
    bool matches_at(std::string_view html, std::size_t at, std::string_view marker) const {
        if (html.size() - at < marker.size()) return false;
        for (std::size_t k = 0; k < marker.size(); ++k) {
            if (folded_[static_cast<unsigned char>(html[at + k])] != static_cast<unsigned char>(marker[k])) {
                return false;
            }
        }
        return true;
    }

private:
    static std::size_t key(unsigned char a, unsigned char b) { return (static_cast<std::size_t>(a) << 8) | b; }
    static std::array<unsigned char, 2> cases(char lower) {
        const auto c = static_cast<unsigned char>(lower);
        return {c, c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c};
    }

    std::array<std::uint64_t, (1u << 16) / 64> bits_{};
    std::array<unsigned char, 256> folded_{};
    std::array<std::uint16_t, 256> by_first_{};
};

const MarkerStarts& marker_starts() {
    static const MarkerStarts starts;
    return starts;
}

}  // namespace

WpPageSignals detect_wp_signals_from_html(std::string_view html) {
    WpPageSignals out;
    const MarkerStarts& starts = marker_starts();
    // One pass over the page for all markers: the markers found, and where
    // the generator pattern first occurs.
    std::uint16_t found = 0;
    std::size_t generator_at = std::string_view::npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(html.data());
    for (std::size_t i = 1; i < html.size(); ++i) {
        if (!starts.may_start(bytes[i - 1], bytes[i])) continue;
        const std::size_t at = i - 1;
        // Only the markers with this first byte that are still missing.
        for (unsigned left = starts.starting_with(bytes[at]) & ~unsigned{found}; left != 0; left &= left - 1) {
            const auto m = static_cast<std::size_t>(__builtin_ctz(left));
            if (!starts.matches_at(html, at, kMarkers[m])) continue;
            found = static_cast<std::uint16_t>(found | (1u << m));
            if (m == kGenerator) generator_at = at;
        }
        // Nothing later can change the answer.
        if ((found & kWordPressMarkers) && (found & bit(kGenerator)) && (found & kYoastMarkers)) break;
    }

    out.is_wordpress = (found & kWordPressMarkers) != 0;

    if (generator_at != std::string_view::npos) {
        const std::size_t start = generator_at + kMarkers[kGenerator].size();
        if (const auto quote = html.find('"', start); quote != std::string_view::npos) {
            const std::string_view version = text::trim_view(html.substr(start, quote - start));
            if (!version.empty()) out.wp_version = std::string(version);
        }
    }

    if (found & kYoastMarkers) {
        out.seo_plugin = "Yoast SEO";
    } else if (found & kRankMathMarkers) {
        out.seo_plugin = "Rank Math";
    } else if (found & kAioseoMarkers) {
        out.seo_plugin = "All in One SEO";
    }
    return out;
}

}  // namespace crawler
