/*
 * Turns the host text of a URL into its serialised form, with parse_host as the entry. A bracketed
 * host goes through the IPv6 parser and printer, an opaque host is only checked and
 * percent-encoded, and a domain is lower-cased, percent-decoded and, when it holds non-ASCII,
 * converted label by label through libidn2, with a Punycode round trip to get past its hyphen
 * rules. A domain whose last label reads as a number is then reparsed as IPv4. Results are
 * appended to the caller's string; failure returns one of the message constants, success nullptr.
 */
#include "crawler/url_host.h"

#include <idn2.h>

#include <charconv>
#include <cstring>
#include <optional>

#include "common/text.h"

namespace crawler::url_detail {

namespace {

// Failures are reported as pointers to these literals, which live for the whole program, so
// callers can keep them.
constexpr const char* kInvalidDomainCharacter = "invalid domain character";
constexpr const char* kInvalidIdn = "invalid international domain name";
constexpr const char* kInvalidIpv4 = "invalid IPv4 address";
constexpr const char* kInvalidIpv6 = "invalid IPv6 address";
constexpr const char* kEmptyHost = "empty host";

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds 'A'-'F' onto 'a'-'f'; any other non-digit byte lands outside that
    // range and gives -1.
    const char l = static_cast<char>(c | 0x20);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

// ---- IPv4 ----

// One dotted part: decimal, "0x" hexadecimal or "0" octal. Values beyond
// 32 bits saturate; they are out of range whatever their size.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    unsigned radix = 10;
    // A "0x" or "0X" prefix selects hexadecimal; "0x" alone leaves nothing to read and yields 0.
    if (s.size() >= 2 && s[0] == '0' && (s[1] | 0x20) == 'x') {
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        s.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : s) {
        const int d = hex_value(c);
        // A digit outside the radix rejects the part: "09" fails as octal, "1a" as decimal.
        if (d < 0 || static_cast<unsigned>(d) >= radix) return std::nullopt;
        value = value * radix + static_cast<unsigned>(d);
        // Capped at 2^40, above every accepted limit of 2^32, so long inputs cannot overflow 64
        // bits.
        if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
    }
    return value;
}

// Whether the last label (a trailing dot ignored) reads as a number, which
// makes the whole host an IPv4 address.
bool ends_in_number(std::string_view d) {
    if (!d.empty() && d.back() == '.') {
        d.remove_suffix(1);
        if (d.empty()) return false;
    }
    if (d.empty()) return false;
    const char last_char = d.back();
    // Quick exit: "example.com" ends in 'm', neither a hex digit nor 'x', so it cannot end in a
    // number.
    if (hex_value(last_char) < 0 && (last_char | 0x20) != 'x') return false;
    const std::size_t dot = d.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? d : d.substr(dot + 1);
    if (last.empty()) return false;
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    // An all-digit label counts even when too large, so the IPv4 parser reports it; "cafe" is not
    // a number but "0xcafe" is.
    return digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view d) {
    if (!d.empty() && d.back() == '.' && d.size() > 1) d.remove_suffix(1);
    std::uint64_t numbers[4];
    std::size_t count = 0;
    for (;;) {
        const std::size_t dot = d.find('.');
        const std::string_view part = d.substr(0, dot);
        // A fifth part fails, as does an empty part such as in "1..2", since parse_ipv4_number
        // rejects empty text.
        if (count == 4) return std::nullopt;
        const auto n = parse_ipv4_number(part);
        if (!n) return std::nullopt;
        numbers[count++] = *n;
        if (dot == std::string_view::npos) break;
        d.remove_prefix(dot + 1);
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t last = numbers[count - 1];
    if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    std::uint64_t ipv4 = last;
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

void append_ipv4(std::string& out, std::uint32_t a) {
    for (int i = 3; i >= 0; --i) {
        char buf[3];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, (a >> (8 * i)) & 0xFF).ptr);
        if (i) out.push_back('.');
    }
}

// ---- IPv6 ----

bool parse_ipv6(std::string_view s, std::uint16_t (&address)[8]) {
    // Zeroed first so the pieces a "::" stands for come out as zero.
    std::memset(address, 0, sizeof address);
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    const auto c = [&]() { return p < s.size() ? s[p] : '\0'; };
    if (c() == ':') {
        if (p + 1 >= s.size() || s[p + 1] != ':') return false;
        p += 2;
        compress = ++piece;
    }
    while (p < s.size()) {
        if (piece == 8) return false;
        if (c() == ':') {
            // A ':' at the start of a piece means a second "::", which fails.
            if (compress >= 0) return false;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && p < s.size() && hex_value(s[p]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(s[p]));
            ++p;
            ++length;
        }
        if (c() == '.') {
            // Embedded IPv4 in the last two pieces.
            if (length == 0) return false;
            // The digits just read start an embedded IPv4 address, so the parser steps back to
            // reread them as decimal.
            p -= static_cast<std::size_t>(length);
            // The IPv4 part takes two pieces, so it may start no later than piece 6.
            if (piece > 6) return false;
            int numbers_seen = 0;
            while (p < s.size()) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4) ++p;
                    else return false;
                }
                if (!is_digit(c())) return false;
                while (is_digit(c())) {
                    const int number = c() - '0';
                    // A leading zero followed by another digit fails: "01" is refused.
                    if (ipv4_piece < 0) ipv4_piece = number;
                    else if (ipv4_piece == 0) return false;
                    else ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return false;
                    ++p;
                }
                // Each pair of numbers fills one 16-bit piece: "1.2" gives 0x0102.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return false;
            break;
        }
        if (c() == ':') {
            ++p;
            // A piece followed by a single final ':' fails, as in "1:2:".
            if (p >= s.size()) return false;
        } else if (p < s.size()) {
            // Any other character fails, including a fifth hex digit, since the loop above stops
            // after four.
            return false;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress >= 0) {
        // Pieces written after the "::" move to the end. Example "1::2": pieces [1, 2, 0...],
        // compress 1, piece 2, and one swap moves 2 from index 1 to index 7.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return false;
    }
    return true;
}

void append_ipv6(std::string& out, const std::uint16_t (&a)[8]) {
    // The first longest run of two or more zero pieces becomes "::".
    int compress = -1, best = 1;
    // best starts at 1 so a lone zero piece is never compressed; the strict comparison keeps the
    // first of equal runs.
    for (int i = 0; i < 8;) {
        if (a[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && a[j] == 0) ++j;
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    static constexpr char kHexLower[] = "0123456789abcdef";
    out.push_back('[');
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            // At index 0 no ':' precedes, so "::" is written; elsewhere the previous piece already
            // wrote one. Example [1,0,0,0,0,0,0,2] prints "1::2": i jumps from 1 to 6 and the
            // loop's increment reaches 7.
            out.append(i == 0 ? "::" : ":");
            i += best - 1;
            continue;
        }
        const unsigned v = a[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned d = (v >> shift) & 15;
            // Leading zero digits are dropped, but the last digit is always written so a zero
            // piece prints "0".
            if (d || started || shift == 0) {
                out.push_back(kHexLower[d]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
}

// ---- Domains ----

// Code points whose IDNA mapping changed in Unicode 15.1, after the mapping
// table inside the packaged libidn2 was built: mapped to another letter, or
// now ignored. Applied before libidn2 sees a label.
struct Remap {
    std::string_view from;
    std::string_view to;
};
constexpr Remap kRemaps[] = {
    {"\xE1\xBA\x9E", "\xC3\x9F"},          // U+1E9E capital sharp s -> U+00DF
    {"\xD3\x80", "\xD3\x8F"},              // U+04C0 palochka -> U+04CF
    {"\xE2\x86\x83", "\xE2\x86\x84"},      // U+2183 reversed C -> U+2184
    {"\xF0\xAF\xA1\xA8", "\xE3\x9B\xBC"},  // U+2F868 -> U+36FC
    {"\xE1\xA0\x8E", ""},                  // U+180E Mongolian vowel separator
    {"\xE2\x81\xAB", ""},                  // U+206B activate symmetric swapping
};

std::string remap_label(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    std::size_t i = 0;
    while (i < label.size()) {
        bool replaced = false;
        // Only bytes from 0x80 up can begin a listed sequence; the first byte-wise match is
        // replaced and skipped, an empty replacement removing it.
        if (static_cast<unsigned char>(label[i]) >= 0x80) {
            for (const Remap& r : kRemaps) {
                if (label.substr(i, r.from.size()) == r.from) {
                    out += r.to;
                    i += r.from.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(label[i++]);
    }
    return out;
}

// ---- Punycode (RFC 3492), for labels rebuilt after a placeholder ----

constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    // The first delta is divided by kDamp, later ones halved, then scaled by the count of code
    // points handled; the loop counts how many kBase steps the result needs.
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
    return k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
}

char digit_char(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

bool punycode_decode(std::string_view in, std::u32string& out) {
    // Everything before the last '-' is copied as basic code points; with no '-' the whole input
    // is encoded digits.
    const std::size_t delim = in.rfind('-');
    std::size_t pos = 0;
    if (delim != std::string_view::npos) {
        for (std::size_t j = 0; j < delim; ++j) {
            if (static_cast<unsigned char>(in[j]) >= 0x80) return false;
            out.push_back(static_cast<unsigned char>(in[j]));
        }
        pos = delim + 1;
    }
    std::uint64_t n = 128, i = 0;
    std::uint32_t bias = 72;
    while (pos < in.size()) {
        const std::uint64_t old_i = i;
        std::uint64_t w = 1;
        for (std::uint32_t k = kBase;; k += kBase) {
            // Input that ends in the middle of a variable-length number fails.
            if (pos >= in.size()) return false;
            const char c = lower(in[pos++]);
            std::uint32_t d;
            if (c >= 'a' && c <= 'z') d = static_cast<std::uint32_t>(c - 'a');
            else if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0' + 26);
            else return false;
            i += d * w;
            const std::uint32_t t = threshold(k, bias);
            if (d < t) break;
            w *= kBase - t;
            // Rejecting i or w above 0x10FFFF * 64 keeps the 64-bit arithmetic away from overflow.
            if (i > 0x10FFFF * std::uint64_t{64} || w > 0x10FFFF * std::uint64_t{64}) return false;
        }
        const auto len = static_cast<std::uint32_t>(out.size() + 1);
        bias = adapt(static_cast<std::uint32_t>(i - old_i), len, old_i == 0);
        // i carries both the step to the next code point (i / len) and the insertion index (i %
        // len).
        n += i / len;
        i %= len;
        if (n > 0x10FFFF) return false;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
        ++i;
    }
    return true;
}

void punycode_encode(const std::u32string& in, std::string& out) {
    std::uint32_t basic = 0;
    for (char32_t c : in) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++basic;
        }
    }
    if (basic > 0) out.push_back('-');
    std::uint32_t n = 128, delta = 0, bias = 72, h = basic;
    while (h < in.size()) {
        // m becomes the smallest code point not below n, the next one to encode.
        std::uint32_t m = 0x10FFFF + 1;
        for (char32_t c : in) {
            if (c >= n && c < m) m = c;
        }
        delta += (m - n) * (h + 1);
        n = m;
        for (char32_t c : in) {
            if (c < n) ++delta;
            if (c != n) continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                const std::uint32_t t = threshold(k, bias);
                if (q < t) break;
                out.push_back(digit_char(t + (q - t) % (kBase - t)));
                q = (q - t) / (kBase - t);
            }
            out.push_back(digit_char(q));
            bias = adapt(delta, h + 1, h == basic);
            delta = 0;
            ++h;
        }
        ++delta;
        ++n;
    }
}

// ---- Labels through libidn2 ----

// libidn2 differs from the URL rules in three ways that are worked around:
// it refuses symbols that UTS #46 allows but IDNA2008 does not (♥, ☃),
// it checks hyphens at the ends and in third and fourth place, and its
// mapping table predates Unicode 15.1 (kRemaps).

// Its transitional mode accepts those symbols and still refuses what UTS #46
// disallows; it maps like the non-transitional mode for labels without the
// four deviation characters. It skips the bidi checks, so labels with
// right-to-left letters get no second chance.
bool needs_full_checks(std::string_view label) {
    std::size_t i = 0;
    while (i < label.size()) {
        const char32_t c = text::next_code_point(label, i);
        // The four deviation characters (U+00DF, U+03C2, U+200C, U+200D) map differently in
        // transitional mode.
        if (c == 0xDF || c == 0x3C2 || c == 0x200C || c == 0x200D) return true;
        // Right-to-left script ranges, whose bidi checks transitional mode would skip.
        if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF)) {
            return true;
        }
    }
    return false;
}

int lookup_raw(const std::string& label, int flags, std::string& result) {
    uint8_t* r = nullptr;
    const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()), &r, flags);
    // The library's string is copied only on success and freed on every path.
    if (rc == IDN2_OK) result.assign(reinterpret_cast<const char*>(r));
    idn2_free(r);
    return rc;
}

int lookup_label(const std::string& label, int flags, std::string& result) {
    const int rc = lookup_raw(label, IDN2_NONTRANSITIONAL | flags, result);
    // Only a DISALLOWED refusal of a label without deviation or right-to-left characters is
    // retried in transitional mode.
    if (rc != IDN2_DISALLOWED || needs_full_checks(label)) return rc;
    return lookup_raw(label, IDN2_TRANSITIONAL | flags, result);
}

// Stands in for "-" while libidn2 checks a label: a lower-case letter that
// maps to itself, composes with nothing and joins nothing, like "-".
constexpr std::string_view kPlaceholder = "\xC4\xB8";  // U+0138
constexpr char32_t kPlaceholderCp = 0x138;

bool label_to_ascii(const std::string& label, int flags, std::string& ascii) {
    std::string result;
    int rc = lookup_label(label, flags, result);
    // Hyphen refusals are retried with each '-' swapped for the placeholder. A label already
    // holding U+0138 is excluded, since swapping back would turn it into '-', and so is an
    // A-label.
    if ((rc == IDN2_2HYPHEN || rc == IDN2_HYPHEN_STARTEND) && label.find(kPlaceholder) == std::string::npos &&
        label.compare(0, 4, "xn--") != 0) {
        std::string probe;
        for (char c : label) {
            if (c == '-') probe += kPlaceholder;
            else probe.push_back(c);
        }
        rc = lookup_label(probe, flags, result);
        std::u32string cps;
        // The placeholder is not ASCII, so a good probe comes back as "xn--" followed by Punycode,
        // which is decoded to code points.
        if (rc != IDN2_OK || result.compare(0, 4, "xn--") != 0 || !punycode_decode(result.substr(4), cps)) {
            return false;
        }
        bool all_ascii = true;
        for (char32_t& c : cps) {
            if (c == kPlaceholderCp) c = '-';
            all_ascii = all_ascii && c < 0x80;
        }
        result.clear();
        // A label whose code points all end up ASCII is emitted as plain text; otherwise it is
        // re-encoded as an A-label carrying the real hyphens.
        if (all_ascii) {
            for (char32_t c : cps) result.push_back(static_cast<char>(c));
        } else {
            result = "xn--";
            punycode_encode(cps, result);
        }
    } else if (rc != IDN2_OK) {
        return false;
    }
    // A label must stay one label: code points that the library's older
    // table maps to a full stop are disallowed now.
    if (result.find('.') != std::string::npos) return false;
    ascii += result;
    return true;
}

// Length of a label separator at s[i]: "." or one of the three full stops
// that map to it (U+3002, U+FF0E, U+FF61); 0 when none.
std::size_t separator_at(std::string_view s, std::size_t i) {
    // The caller guarantees i < s.size(); a multi-byte full stop must fit entirely before the end.
    if (s[i] == '.') return 1;
    if (i + 3 > s.size()) return 0;
    const std::string_view t = s.substr(i, 3);
    if (t == "\xE3\x80\x82" || t == "\xEF\xBC\x8E" || t == "\xEF\xBD\xA1") return 3;
    return 0;
}

}  // namespace

// Label by label, so that ASCII labels keep their own rules (any length, any
// hyphens) and only labels that need it go through libidn2.
bool domain_to_ascii(std::string_view domain, std::string& ascii) {
    std::size_t start = 0;
    std::size_t i = 0;
    for (;;) {
        // Past the end sep stays 0 and the final label is closed like any other.
        const std::size_t sep = i < domain.size() ? separator_at(domain, i) : 0;
        if (i < domain.size() && sep == 0) {
            ++i;
            continue;
        }
        const std::string_view label = domain.substr(start, i - start);
        bool is_ascii = true;
        for (char c : label) is_ascii = is_ascii && static_cast<unsigned char>(c) < 0x80;
        if (is_ascii) {
            std::string lowered(label);
            text::ascii_lower_in_place(lowered);
            // ASCII labels are lower-cased and kept whatever their length or hyphens; only "xn--"
            // labels are checked.
            if (lowered.size() >= 4 && lowered.compare(0, 4, "xn--") == 0) {
                // An A-label next to Unicode labels is decoded and checked.
                if (!label_to_ascii(lowered, 0, ascii)) return false;
            } else {
                ascii += lowered;
            }
        } else if (!label_to_ascii(remap_label(label), IDN2_NO_ALABEL_ROUNDTRIP, ascii)) {
            return false;
        }
        if (i >= domain.size()) break;
        // Every separator is written as '.', so "a。b" becomes "a.b"; empty labels stay, "a..b"
        // keeping both dots.
        ascii.push_back('.');
        i += sep;
        start = i;
    }
    return true;
}

const char* parse_host(std::string_view input, bool opaque, std::string& out) {
    // input must be non-empty, since front() is read first. On success the serialised host is
    // appended to out and nullptr returned.
    if (input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return kInvalidIpv6;
        std::uint16_t address[8];
        if (!parse_ipv6(input.substr(1, input.size() - 2), address)) return kInvalidIpv6;
        append_ipv6(out, address);
        return nullptr;
    }

    if (opaque) {
        // An opaque host keeps its case: forbidden host characters fail, bytes flagged kC0Set are
        // percent-encoded, everything else is copied.
        for (char c : input) {
            const auto b = static_cast<unsigned char>(c);
            if (kCharTable[b] & kForbiddenHost) return kInvalidDomainCharacter;
            if (kCharTable[b] & kC0Set) {
                append_percent_encoded(out, b);
            } else {
                out.push_back(c);
            }
        }
        return nullptr;
    }

    // start marks where this host begins in out, so the IPv4 step below replaces only what this
    // call appended.
    const std::size_t start = out.size();
    bool simple = true;
    for (char c : input) {
        // A '%' or a non-ASCII byte sends the host through decoding; anything else is lower-cased
        // directly.
        if (static_cast<unsigned char>(c) >= 0x80 || c == '%') {
            simple = false;
            break;
        }
    }
    if (simple) {
        // The common case: plain ASCII, lower-cased in place.
        out.resize(start + input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            const char c = input[i];
            if (kCharTable[static_cast<unsigned char>(c)] & kForbiddenDomain) return kInvalidDomainCharacter;
            out[start + i] = lower(c);
        }
    } else {
        std::string decoded;
        decoded.reserve(input.size());
        bool is_ascii = true;
        bool forbidden = false;
        for (std::size_t i = 0; i < input.size(); ++i) {
            char c = input[i];
            // Only a complete "%XX" is decoded; a stray '%' stays and is judged like any other
            // byte.
            if (c == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 && hex_value(input[i + 2]) >= 0) {
                c = static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
                i += 2;
            }
            // A forbidden ASCII byte is only noted here; for a non-ASCII host it is judged after
            // mapping.
            if (static_cast<unsigned char>(c) >= 0x80) is_ascii = false;
            else if (kCharTable[static_cast<unsigned char>(c)] & kForbiddenDomain) forbidden = true;
            decoded.push_back(c);
        }
        if (is_ascii) {
            if (forbidden) return kInvalidDomainCharacter;
            text::ascii_lower_in_place(decoded);
            out += decoded;
        } else {
            if (!text::is_valid_utf8(decoded)) return kInvalidIdn;
            // "<" or ">" before U+0338 compose into a valid symbol, so
            // forbidden characters are judged on the mapped result; a failed
            // mapping that had them is reported as a domain character issue.
            std::string ascii;
            if (!domain_to_ascii(decoded, ascii)) return forbidden ? kInvalidDomainCharacter : kInvalidIdn;
            // A domain whose code points all map to nothing comes back empty.
            if (ascii.empty()) return kEmptyHost;
            for (char c : ascii) {
                // The mapped ASCII is checked again, since mapped output may contain forbidden
                // characters.
                if (kCharTable[static_cast<unsigned char>(c)] & kForbiddenDomain) return kInvalidDomainCharacter;
            }
            out += ascii;
        }
    }

    const std::string_view domain(out.data() + start, out.size() - start);
    if (ends_in_number(domain)) {
        const auto ipv4 = parse_ipv4(domain);
        if (!ipv4) return kInvalidIpv4;
        out.resize(start);
        append_ipv4(out, *ipv4);
    }
    return nullptr;
}

}  // namespace crawler::url_detail
