#pragma once
// Internals of the URL parser shared by url.cpp and its host parser: the
// byte classes (percent-encode sets, forbidden host and domain code points)
// and host parsing. Not for use outside the URL code.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crawler::url_detail {

// Bits of kCharTable: the byte belongs to the set.
inline constexpr std::uint8_t kC0Set = 1;
inline constexpr std::uint8_t kFragmentSet = 2;
inline constexpr std::uint8_t kQuerySet = 4;
inline constexpr std::uint8_t kSpecialQuerySet = 8;
inline constexpr std::uint8_t kPathSet = 16;
inline constexpr std::uint8_t kUserinfoSet = 32;
inline constexpr std::uint8_t kForbiddenHost = 64;
inline constexpr std::uint8_t kForbiddenDomain = 128;

constexpr std::array<std::uint8_t, 256> make_char_table() {
    std::array<std::uint8_t, 256> t{};
    const auto one_of = [](int c, const char* chars) {
        for (const char* q = chars; *q; ++q) {
            if (static_cast<unsigned char>(*q) == c) return true;
        }
        return false;
    };
    for (int c = 0; c < 256; ++c) {
        const bool c0 = c < 0x20 || c > 0x7E;
        const bool fragment = c0 || one_of(c, " \"<>`");
        const bool query = c0 || one_of(c, " \"#<>");
        const bool special_query = query || c == '\'';
        const bool path = query || one_of(c, "?^`{}");
        const bool userinfo = path || one_of(c, "/:;=@[\\]^|");
        const bool forbidden_host = c == 0 || one_of(c, "\t\n\r #/:<>?@[\\]^|");
        const bool forbidden_domain = forbidden_host || c < 0x20 || c == '%' || c == 0x7F;
        t[c] = static_cast<std::uint8_t>((c0 ? kC0Set : 0) | (fragment ? kFragmentSet : 0) |
                                         (query ? kQuerySet : 0) | (special_query ? kSpecialQuerySet : 0) |
                                         (path ? kPathSet : 0) | (userinfo ? kUserinfoSet : 0) |
                                         (forbidden_host ? kForbiddenHost : 0) |
                                         (forbidden_domain ? kForbiddenDomain : 0));
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kCharTable = make_char_table();

// Appends byte b percent-encoded ("%" and two upper-case hex digits).
inline void append_percent_encoded(std::string& out, unsigned char b) {
    constexpr char kHex[] = "0123456789ABCDEF";
    const char enc[3] = {'%', kHex[b >> 4], kHex[b & 15]};
    out.append(enc, 3);
}

// Parses a non-empty host and appends its serialisation to out. `opaque` is
// true for schemes that are not special. Returns nullptr, or the failure
// description (out is then left with partial output).
const char* parse_host(std::string_view input, bool opaque, std::string& out);

// Domain to ASCII of a UTF-8 domain (UTS #46 non-transitional, hyphens
// unchecked, no DNS length limits). False when the domain is invalid.
bool domain_to_ascii(std::string_view domain, std::string& ascii);

}  // namespace crawler::url_detail
