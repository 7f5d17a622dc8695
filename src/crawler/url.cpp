/*
 * Parses URL text into a Url, which keeps its whole serialisation in href_ and marks each
 * component with offsets into that string (scheme_end_, username_end_, host_start_, host_end_,
 * port_, path_start_, query_start_, fragment_start_). Url::parse builds a UrlBuilder that holds
 * the input, a cursor and an optional base. run() reads the scheme and hands control to file(),
 * relative() or authority(), which lead on to path(), query() and fragment(). Each state appends
 * to href_ and sets its offsets as its component begins. The accessors only slice href_, and the
 * editing methods rewrite href_ and then shift the offsets that follow the change.
 */
#include "crawler/url.h"

#include <charconv>
#include <limits>
#include <string>

#include "crawler/url_host.h"

// The parser follows the WHATWG basic URL parser state by state, but writes
// the serialisation straight into one output string while it reads: every
// component of the href appears in the same order as in the input, so the
// only back-tracking needed is truncation (dot segments) and, rarely, the
// "/." that keeps a host-less path from reading as an authority.

namespace crawler {

namespace {

using url_detail::kCharTable;
using url_detail::kC0Set;
using url_detail::kFragmentSet;
using url_detail::kQuerySet;
using url_detail::kSpecialQuerySet;
using url_detail::kPathSet;
using url_detail::kUserinfoSet;

// Every value but Other marks a special scheme; set_scheme and Url::is_special depend on that
// split.
enum class Scheme : std::uint8_t { Http, Https, Ws, Wss, Ftp, File, Other };

// The length switch means each input is compared with at most two names. The match is
// case-sensitive, so callers pass the scheme after run() has lowercased it.
Scheme classify(std::string_view s) {
    switch (s.size()) {
    case 2:
        if (s == "ws") return Scheme::Ws;
        break;
    case 3:
        if (s == "wss") return Scheme::Wss;
        if (s == "ftp") return Scheme::Ftp;
        break;
    case 4:
        if (s == "http") return Scheme::Http;
        if (s == "file") return Scheme::File;
        break;
    case 5:
        if (s == "https") return Scheme::Https;
        break;
    default:
        break;
    }
    return Scheme::Other;
}

// Returns -1 for file and other schemes, so the port check in authority() can never match a value
// in 0..65535 for them.
int default_port(Scheme s) {
    switch (s) {
    case Scheme::Http:
    case Scheme::Ws:
        return 80;
    case Scheme::Https:
    case Scheme::Wss:
        return 443;
    case Scheme::Ftp:
        return 21;
    default:
        return -1;
    }
}

// OR-ing 0x20 maps 'A'..'Z' onto 'a'..'z'; bytes such as '[' or '@' map outside that range and
// still fail.
inline bool is_alpha(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

// Appends s, percent-encoding the bytes of `set`; runs that need no encoding
// are copied in one piece.
inline void append_encoded(std::string& out, std::string_view s, std::uint8_t set) {
    // run is where the pending bytes that need no encoding begin. For "a?b" with '?' in set, out
    // gets "a", then the percent form of '?', then "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (kCharTable[b] & set) {
            out.append(s.data() + run, i - run);
            url_detail::append_percent_encoded(out, b);
            run = i + 1;
        }
    }
    out.append(s.data() + run, s.size() - run);
}

// "." and ".." segments, also written with %2e.
bool is_single_dot(std::string_view s) {
    // The '2' must match exactly and only the final letter is case-folded, so "%2e" and "%2E"
    // count but "%2g" does not.
    return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && lower(s[2]) == 'e');
}

bool is_double_dot(std::string_view s) {
    switch (s.size()) {
    case 2:
        return s == "..";
    case 4:
        // The four-byte forms are ".%2e" and "%2e."; the six-byte form is "%2e%2e".
        return (s[0] == '.' && is_single_dot(s.substr(1))) || (s[3] == '.' && is_single_dot(s.substr(0, 3)));
    case 6:
        return is_single_dot(s.substr(0, 3)) && is_single_dot(s.substr(3));
    default:
        return false;
    }
}

// Accepts "C:" and "C|"; the normalized form below allows only the colon.
bool is_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

// The byte after the letter pair must end the segment, so "C:/x" and "C:" count but "C:x" does
// not.
bool starts_with_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

constexpr const char* kRelativeWithoutBase = "relative URL without a base";
constexpr const char* kCannotBeABase = "relative URL with a cannot-be-a-base base";
constexpr const char* kEmptyHost = "empty host";
constexpr const char* kInvalidPort = "invalid port number";
constexpr const char* kTooLong = "URL too long";

// Longest input accepted. Its serialisation (at most three bytes per input
// byte, plus the base and a few separators) must also keep every offset
// inside 32 bits.
constexpr std::size_t kMaxInput = 256u * 1024u * 1024u;

}  // namespace

// Holds the state of one parse or one set_path call. States read in[p], advance p and append to
// url.href_ through out(), recording each offset as pos() at the moment a component begins.
struct UrlBuilder {
    std::string_view in;
    std::size_t p = 0;
    const Url* base = nullptr;
    Url url;
    Scheme scheme = Scheme::Other;
    bool special = false;
    bool state_override = false;  // set_path: "?" and "#" are path bytes
    const char* error = nullptr;

    std::string& out() { return url.href_; }
    // parse() refuses inputs whose output could pass 32 bits, so this cast keeps every offset
    // exact.
    std::uint32_t pos() const { return static_cast<std::uint32_t>(url.href_.size()); }
    bool at_end() const { return p >= in.size(); }
    // Yields '\0' past the end, so tests such as cur() == '/' need no separate bounds check.
    char cur() const { return p < in.size() ? in[p] : '\0'; }
    // A backslash acts as a slash only for special schemes, file included.
    bool is_slash(char c) const { return c == '/' || (special && c == '\\'); }

    void set_scheme(Scheme s) {
        scheme = s;
        special = s != Scheme::Other;
    }

    // Returns false so a state can write return fail(...); parse() then turns error into a failed
    // Result.
    bool fail(const char* message) {
        error = message;
        return false;
    }

    static common::Result<Url> parse(std::string_view input, const Url* base);
    bool run();

    // States. Each continues to the end of the input or returns false.
    bool authority();
    bool relative();
    bool file();
    bool file_host();
    bool path_start();
    void path();
    void opaque_path();
    void query();
    void fragment();
    void finish_path();

    // Copies of the base: up to the end of its authority, path or query.
    void copy_base_authority();
    void copy_base_through_path();
    void copy_base_through_query();
    void shorten_path();
    void no_host();
};

// Puts every authority offset just after the ':' so username() and password() come out empty;
// has_host_ false makes host() return none.
void UrlBuilder::no_host() {
    const std::uint32_t at = url.scheme_end_ + 1;
    url.username_end_ = url.host_start_ = url.host_end_ = at;
    url.has_host_ = false;
}

// Copies the base up to the end of its authority: through host and port when it has a host,
// otherwise just "scheme:". Any "/." marker is left out, and finish_path adds it back if the new
// path needs it.
void UrlBuilder::copy_base_authority() {
    const Url& b = *base;
    const std::uint32_t end = b.has_host_ ? b.path_start_ : b.scheme_end_ + 1;
    out().assign(b.href_, 0, end);
    url.scheme_end_ = b.scheme_end_;
    url.username_end_ = b.username_end_;
    url.host_start_ = b.host_start_;
    url.host_end_ = b.host_end_;
    url.port_ = b.port_;
    url.has_host_ = b.has_host_;
    url.path_start_ = end;
}

// Afterwards href_ matches the base byte for byte up to its path end with the same offsets, since
// the append starts at scheme_end_ + 1 and so also copies a "/." marker.
void UrlBuilder::copy_base_through_path() {
    const Url& b = *base;
    const std::uint32_t end = b.path_end();
    copy_base_authority();
    out().append(b.href_, url.path_start_, end - url.path_start_);
    url.path_start_ = b.path_start_;
}

// Appends the base's query bytes, or none when it has no query, so href_ matches the base up to
// its fragment.
void UrlBuilder::copy_base_through_query() {
    const Url& b = *base;
    copy_base_through_path();
    const std::uint32_t end = b.query_end();
    out().append(b.href_, out().size(), end - out().size());
    url.query_start_ = b.query_start_;
}

// Removes the last path segment, except a lone Windows drive letter of a
// file URL.
void UrlBuilder::shorten_path() {
    // Example: path "/a/b" becomes "/a", and "/a" becomes empty, because the cut is clamped at
    // path_start_. A file path that is only "/C:" is kept.
    std::string& o = out();
    if (o.size() <= url.path_start_) return;
    const std::string_view p(o.data() + url.path_start_, o.size() - url.path_start_);
    if (scheme == Scheme::File && p.size() == 3 && p[0] == '/' && is_normalized_drive_letter(p.substr(1))) return;
    const std::size_t slash = o.rfind('/');
    o.resize(slash < url.path_start_ ? url.path_start_ : slash);
}

// A host-less URL whose path begins with an empty segment would read back
// as having an authority; "/." before the path keeps it a path.
void UrlBuilder::finish_path() {
    // has_marker holds when two bytes sit between ':' and the path. Trace "sc:/a/..//b": ".."
    // removes "/a", an empty segment follows, and the path "//b" gets the marker, giving
    // "sc:/.//b". A later path without "//" loses the marker again, which set_path and base copies
    // can cause.
    if (url.has_host_ || url.opaque_path_) return;
    std::string& o = out();
    const std::uint32_t at = url.scheme_end_ + 1;
    const bool has_marker = url.path_start_ == at + 2;
    const std::string_view p(o.data() + url.path_start_, o.size() - url.path_start_);
    const bool needs_marker = p.size() > 1 && p[0] == '/' && p[1] == '/';
    if (needs_marker && !has_marker) {
        o.insert(at, "/.");
        url.path_start_ += 2;
    } else if (!needs_marker && has_marker) {
        o.erase(at, 2);
        url.path_start_ -= 2;
    }
}

bool UrlBuilder::run() {
    // Scheme state: letters, digits, "+", "-" and "." up to a ":".
    bool has_scheme = false;
    if (!in.empty() && is_alpha(in[0])) {
        std::size_t i = 1;
        while (i < in.size()) {
            const char c = in[i];
            if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                ++i;
                continue;
            }
            break;
        }
        if (i < in.size() && in[i] == ':') {
            has_scheme = true;
            std::string& o = out();
            o.resize(i + 1);
            for (std::size_t k = 0; k < i; ++k) o[k] = lower(in[k]);
            o[i] = ':';
            url.scheme_end_ = static_cast<std::uint32_t>(i);
            p = i + 1;
            set_scheme(classify(std::string_view(o.data(), i)));
        }
    }

    if (has_scheme) {
        if (scheme == Scheme::File) return file();
        if (special) {
            if (base && base->scheme() == url.scheme()) {
                // Special relative or authority state.
                if (cur() == '/' && p + 1 < in.size() && in[p + 1] == '/') {
                    p += 2;
                } else {
                    return relative();
                }
            }
            // Special authority (ignore) slashes.
            while (!at_end() && (in[p] == '/' || in[p] == '\\')) ++p;
            return authority();
        }
        // Non-special schemes: "//" starts an authority, a single "/" starts a host-less
        // hierarchical path, and anything else becomes an opaque path such as that of
        // "mailto:a@b".
        if (cur() == '/') {
            ++p;
            if (cur() == '/') {
                ++p;
                return authority();
            }
            no_host();
            // p is already past the '/', which path() writes again as the first segment's prefix.
            url.path_start_ = pos();
            path();
            return true;
        }
        no_host();
        opaque_path();
        return true;
    }

    // No scheme state.
    if (!base) return fail(kRelativeWithoutBase);
    // An opaque base can only take a fragment; the result keeps its scheme, opaque path and query.
    if (base->opaque_path_) {
        if (cur() != '#') return fail(kCannotBeABase);
        set_scheme(Scheme::Other);
        copy_base_through_query();
        url.opaque_path_ = true;
        ++p;
        fragment();
        return true;
    }
    set_scheme(classify(base->scheme()));
    if (scheme == Scheme::File) return file();
    // Only the base's scheme is written here; relative() adds the rest.
    out().assign(base->href_, 0, base->scheme_end_ + 1);
    url.scheme_end_ = base->scheme_end_;
    return relative();
}

// Relative state: the input is resolved against a base with the same scheme.
bool UrlBuilder::relative() {
    if (is_slash(cur())) {
        // Relative slash state.
        ++p;
        // Special schemes take any run of two or more slashes or backslashes as an authority;
        // non-special ones need exactly "//".
        if (special && (cur() == '/' || cur() == '\\')) {
            while (!at_end() && (in[p] == '/' || in[p] == '\\')) ++p;
            return authority();
        }
        if (!special && cur() == '/') {
            ++p;
            return authority();
        }
        // One slash: the base's host with a new absolute path.
        copy_base_authority();
        path();
        return true;
    }
    if (at_end()) {
        // Empty input yields the base without its fragment.
        copy_base_through_query();
        return true;
    }
    if (cur() == '?') {
        copy_base_through_path();
        ++p;
        query();
        return true;
    }
    if (cur() == '#') {
        copy_base_through_query();
        ++p;
        fragment();
        return true;
    }
    copy_base_through_path();
    shorten_path();
    path();
    return true;
}

// The authority ends at the first '/', '?' or '#', or at a backslash for special schemes;
// everything up to there is userinfo, host and port.
bool UrlBuilder::authority() {
    const std::size_t start = p;
    std::size_t end = p;
    while (end < in.size()) {
        const char c = in[end];
        if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
        ++end;
    }
    std::string& o = out();
    o.append("//", 2);
    url.has_host_ = true;

    // Credentials: everything before the last "@"; the first ":" splits
    // user name from password, later "@" and ":" are encoded.
    std::size_t host_begin = start;
    const std::string_view auth = in.substr(start, end - start);
    const std::size_t at = auth.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view cred = auth.substr(0, at);
        const std::size_t colon = cred.find(':');
        const std::string_view user = cred.substr(0, colon);
        append_encoded(o, user, kUserinfoSet);
        url.username_end_ = pos();
        // The ':' and password are written only when the password is non-empty.
        if (colon != std::string_view::npos && colon + 1 < cred.size()) {
            o.push_back(':');
            append_encoded(o, cred.substr(colon + 1), kUserinfoSet);
        }
        if (o.size() > url.username_end_ || !user.empty()) o.push_back('@');
        host_begin = start + at + 1;
        if (host_begin == end) return fail(kEmptyHost);
    } else {
        url.username_end_ = pos();
    }
    url.host_start_ = pos();

    // Host state: a ":" outside brackets starts the port.
    std::size_t host_end = host_begin;
    bool inside_brackets = false;
    // A ':' inside brackets belongs to an IPv6 literal, so "[::1]:8080" ends its host at the ':'
    // after ']'.
    for (; host_end < end; ++host_end) {
        const char c = in[host_end];
        if (c == '[') inside_brackets = true;
        else if (c == ']') inside_brackets = false;
        else if (c == ':' && !inside_brackets) break;
    }
    const std::string_view host_text = in.substr(host_begin, host_end - host_begin);
    if (host_text.empty() && (host_end < end || special)) return fail(kEmptyHost);
    if (!host_text.empty()) {
        // parse_host appends its serialised host to o and returns an error message, or null on
        // success; its flag is true for non-special schemes.
        if (const char* err = url_detail::parse_host(host_text, !special, o)) return fail(err);
    }
    url.host_end_ = pos();

    if (host_end < end) {
        // Port state: digits only, at most 65535, the default one dropped.
        std::uint32_t value = 0;
        const std::size_t digits = end - host_end - 1;
        for (std::size_t i = host_end + 1; i < end; ++i) {
            const char c = in[i];
            if (!is_digit(c)) return fail(kInvalidPort);
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Checking after every digit stops the value before it can wrap.
            if (value > 65535) return fail(kInvalidPort);
        }
        if (digits > 0 && static_cast<int>(value) != default_port(scheme)) {
            url.port_ = static_cast<std::uint16_t>(value);
            o.push_back(':');
            char buf[8];
            o.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
        }
    }
    p = end;
    return path_start();
}

bool UrlBuilder::path_start() {
    url.path_start_ = pos();
    if (special) {
        if (is_slash(cur())) ++p;
        path();
        return true;
    }
    if (at_end()) {
        finish_path();
        return true;
    }
    if (cur() == '?') {
        ++p;
        query();
        return true;
    }
    if (cur() == '#') {
        ++p;
        fragment();
        return true;
    }
    if (cur() == '/') ++p;
    path();
    return true;
}

// Path state: one segment at a time, each written with its leading "/";
// "." and ".." segments are resolved as they end.
void UrlBuilder::path() {
    // seg_start is where this segment's '/' is written, so a dot segment can be undone with a
    // single resize.
    std::string& o = out();
    const bool file = scheme == Scheme::File;
    for (;;) {
        const std::size_t seg_start = o.size();
        o.push_back('/');
        std::size_t run = p;
        while (p < in.size()) {
            const char c = in[p];
            if (c == '/' || (special && c == '\\') || (!state_override && (c == '?' || c == '#'))) break;
            const auto b = static_cast<unsigned char>(c);
            if (kCharTable[b] & kPathSet) {
                o.append(in.data() + run, p - run);
                url_detail::append_percent_encoded(o, b);
                run = p + 1;
            }
            ++p;
        }
        o.append(in.data() + run, p - run);
        const bool slash = p < in.size() && is_slash(in[p]);
        const std::string_view seg(o.data() + seg_start + 1, o.size() - seg_start - 1);
        // Trace "/a/b/..": ".." is cut, shorten_path drops "/b", and since no slash follows, "/"
        // is pushed, giving "/a/".
        if (is_double_dot(seg)) {
            o.resize(seg_start);
            shorten_path();
            if (!slash) o.push_back('/');
        } else if (is_single_dot(seg)) {
            o.resize(seg_start);
            if (!slash) o.push_back('/');
        } else if (file && seg_start == url.path_start_ && is_drive_letter(seg)) {
            o[seg_start + 2] = ':';
        }
        if (!slash) break;
        ++p;
    }
    finish_path();
    // Only '?' or '#' can stop the loop before the end; with state_override set, the loop always
    // runs to the end.
    if (p < in.size()) {
        const char c = in[p++];
        if (c == '?') query();
        else fragment();
    }
}

// Opaque path: no segments and no dot resolution; only bytes in kC0Set are encoded, and it runs to
// the first '?' or '#'.
void UrlBuilder::opaque_path() {
    std::string& o = out();
    url.opaque_path_ = true;
    url.path_start_ = pos();
    while (p < in.size()) {
        std::size_t run = p;
        while (run < in.size() && in[run] != '?' && in[run] != '#' && in[run] != ' ') ++run;
        append_encoded(o, in.substr(p, run - p), kC0Set);
        p = run;
        if (p >= in.size() || in[p] != ' ') break;
        // A space right before the query or fragment is encoded so that
        // it survives when those are removed.
        const char next = p + 1 < in.size() ? in[p + 1] : '\0';
        if (next == '?' || next == '#') o.append("%20", 3);
        else o.push_back(' ');
        ++p;
    }
    if (p < in.size()) {
        const char c = in[p++];
        if (c == '?') query();
        else fragment();
    }
}

// query_start_ points at the '?'. The query ends at the first '#', and special schemes use their
// own encode set.
void UrlBuilder::query() {
    std::string& o = out();
    url.query_start_ = pos();
    o.push_back('?');
    std::size_t end = in.find('#', p);
    if (end == std::string_view::npos) end = in.size();
    append_encoded(o, in.substr(p, end - p), special ? kSpecialQuerySet : kQuerySet);
    p = end;
    if (p < in.size()) {
        ++p;
        fragment();
    }
}

// The fragment takes the rest of the input; fragment_start_ points at the '#'.
void UrlBuilder::fragment() {
    std::string& o = out();
    url.fragment_start_ = pos();
    o.push_back('#');
    append_encoded(o, in.substr(p), kFragmentSet);
    p = in.size();
}

// From the no-scheme state nothing is written yet (scheme_end_ is zero), so "file:" is written
// here first.
bool UrlBuilder::file() {
    std::string& o = out();
    if (!url.scheme_end_) {
        o.assign("file:", 5);
        url.scheme_end_ = 4;
    }
    const bool base_is_file = base && base->scheme() == "file";
    if (cur() == '/' || cur() == '\\') {
        // File slash state.
        ++p;
        if (cur() == '/' || cur() == '\\') {
            ++p;
            return file_host();
        }
        o.append("//", 2);
        url.has_host_ = true;
        url.username_end_ = url.host_start_ = pos();
        if (base_is_file) o.append(*base->host());
        url.host_end_ = pos();
        url.path_start_ = pos();
        if (base_is_file && !starts_with_drive_letter(in.substr(p))) {
            const std::string_view bp = base->path();
            if (bp.size() >= 3 && bp[0] == '/' && is_normalized_drive_letter(bp.substr(1, 2)) &&
                (bp.size() == 3 || bp[3] == '/')) {
                o.append(bp.data(), 3);
            }
        }
        path();
        return true;
    }
    if (base_is_file) {
        if (at_end()) {
            copy_base_through_query();
            return true;
        }
        if (cur() == '?') {
            copy_base_through_path();
            ++p;
            query();
            return true;
        }
        if (cur() == '#') {
            copy_base_through_query();
            ++p;
            fragment();
            return true;
        }
        if (!starts_with_drive_letter(in.substr(p))) {
            copy_base_through_path();
            shorten_path();
        } else {
            copy_base_authority();
        }
        path();
        return true;
    }
    o.append("//", 2);
    url.has_host_ = true;
    url.username_end_ = url.host_start_ = url.host_end_ = url.path_start_ = pos();
    path();
    return true;
}

// The host text ends at the first '/', '\', '?' or '#'.
bool UrlBuilder::file_host() {
    std::string& o = out();
    std::size_t end = p;
    while (end < in.size()) {
        const char c = in[end];
        if (c == '/' || c == '\\' || c == '?' || c == '#') break;
        ++end;
    }
    const std::string_view buffer = in.substr(p, end - p);
    o.append("//", 2);
    url.has_host_ = true;
    url.username_end_ = url.host_start_ = pos();
    if (is_drive_letter(buffer)) {
        // The drive letter quirk: "file://C:/" names a path, not a host.
        url.host_end_ = url.path_start_ = pos();
        path();
        return true;
    }
    if (!buffer.empty()) {
        if (const char* err = url_detail::parse_host(buffer, false, o)) return fail(err);
        if (std::string_view(o).substr(url.host_start_) == "localhost") o.resize(url.host_start_);
    }
    url.host_end_ = pos();
    p = end;
    return path_start();
}

namespace {

// Leading and trailing C0 controls and spaces are dropped, tabs and
// newlines anywhere are removed (copying only when there are any).
std::string_view preprocess(std::string_view input, std::string& scratch) {
    // Every byte up to 0x20 counts, so spaces and all C0 controls are trimmed. scratch belongs to
    // the caller, which keeps the returned view valid.
    std::size_t b = 0, e = input.size();
    while (b < e && static_cast<unsigned char>(input[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(input[e - 1]) <= 0x20) --e;
    input = input.substr(b, e - b);
    bool has_break = false;
    for (char c : input) has_break |= c == '\t' || c == '\n' || c == '\r';
    if (!has_break) return input;
    scratch.reserve(input.size());
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') scratch.push_back(c);
    }
    return scratch;
}

}  // namespace

// The second bound covers the worst case of three output bytes per input byte plus the base, so
// every uint32 offset set during the run stays exact.
common::Result<Url> UrlBuilder::parse(std::string_view input, const Url* base) {
    std::string scratch;
    UrlBuilder b;
    b.in = preprocess(input, scratch);
    b.base = base;
    const std::size_t base_size = base ? base->str().size() : 0;
    if (b.in.size() > kMaxInput || 3 * b.in.size() + base_size + 64 > std::numeric_limits<std::uint32_t>::max()) {
        return common::fail(kTooLong);
    }
    b.url.href_.reserve(b.in.size() + base_size + 2);
    if (!b.run()) return common::fail(b.error);
    return std::move(b.url);
}

common::Result<Url> Url::parse(std::string_view input) { return UrlBuilder::parse(input, nullptr); }

common::Result<Url> Url::parse(std::string_view input, const Url& base) { return UrlBuilder::parse(input, &base); }

// The scheme is stored lowercased and without its ':', so the plain comparisons below match it.
std::string_view Url::scheme() const { return std::string_view(href_).substr(0, scheme_end_); }

bool Url::is_http() const {
    const std::string_view s = scheme();
    return s == "http" || s == "https";
}

// True for file as well as http, https, ws, wss and ftp.
bool Url::is_special() const { return classify(scheme()) != Scheme::Other; }

std::string_view Url::username() const {
    if (!has_host_ || username_end_ < scheme_end_ + 3) return {};
    return std::string_view(href_).substr(scheme_end_ + 3, username_end_ - scheme_end_ - 3);
}

std::string_view Url::password() const {
    if (!has_host_ || username_end_ >= host_start_ || href_[username_end_] != ':') return {};
    return std::string_view(href_).substr(username_end_ + 1, host_start_ - username_end_ - 2);
}

// An empty view means an empty host, as with file URLs; none means the URL has no authority.
std::optional<std::string_view> Url::host() const {
    if (!has_host_) return std::nullopt;
    return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}

std::optional<std::uint16_t> Url::port() const { return port_; }

// The path ends at the '?', else at the '#', else at the end of href_.
std::uint32_t Url::path_end() const { return query_start_ ? *query_start_ : query_end(); }

std::uint32_t Url::query_end() const {
    return fragment_start_ ? *fragment_start_ : static_cast<std::uint32_t>(href_.size());
}

// path_start_ lies after any "/." marker, so the marker never appears in the returned path.
std::string_view Url::path() const {
    return std::string_view(href_).substr(path_start_, path_end() - path_start_);
}

// "?" with nothing after it gives an empty query, which differs from no query.
std::optional<std::string_view> Url::query() const {
    if (!query_start_) return std::nullopt;
    return std::string_view(href_).substr(*query_start_ + 1, query_end() - *query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const {
    if (!fragment_start_) return std::nullopt;
    return std::string_view(href_).substr(*fragment_start_ + 1);
}

void Url::clear_fragment() {
    if (!fragment_start_) return;
    // The fragment is always last, so truncating removes it.
    href_.resize(*fragment_start_);
    fragment_start_.reset();
}

void Url::set_fragment(std::string_view fragment) {
    clear_fragment();
    fragment_start_ = static_cast<std::uint32_t>(href_.size());
    href_.push_back('#');
    for (char c : fragment) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        append_encoded(href_, std::string_view(&c, 1), kFragmentSet);
    }
}

void Url::clear_query() {
    if (!query_start_) return;
    const std::uint32_t len = query_end() - *query_start_;
    href_.erase(*query_start_, len);
    if (fragment_start_) *fragment_start_ -= len;
    query_start_.reset();
}

// Opaque paths are left as they are. The path state runs again on href_ cut back to the authority,
// and the saved tail is then reattached with its offsets moved by the change in path length.
void Url::set_path(std::string_view new_path) {
    if (opaque_path_) return;
    std::string cleaned;
    cleaned.reserve(new_path.size());
    for (char c : new_path) {
        if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
    }
    // Everything before the path stays, the new path follows, then the old
    // query and fragment.
    const std::uint32_t old_end = path_end();
    const std::string tail = href_.substr(old_end);
    const std::optional<std::uint32_t> query_at = query_start_, fragment_at = fragment_start_;
    // For a host-less URL the cut is at scheme_end_ + 1, which drops any "/." marker; finish_path
    // inside path() adds it back if the new path needs it.
    const std::uint32_t auth_end = has_host_ ? path_start_ : scheme_end_ + 1;

    UrlBuilder b;
    b.url = std::move(*this);
    // The scheme must be classified again because is_slash() and path() depend on special and
    // scheme.
    b.set_scheme(classify(b.url.scheme()));
    b.in = cleaned;
    b.state_override = true;
    b.url.href_.resize(auth_end);
    b.url.path_start_ = auth_end;
    b.url.query_start_.reset();
    b.url.fragment_start_.reset();
    // Path start state with a state override.
    if (b.special) {
        if (b.is_slash(b.cur())) ++b.p;
        b.path();
    } else if (!b.at_end()) {
        if (b.cur() == '/') ++b.p;
        b.path();
    } else if (!b.url.has_host_) {
        b.url.href_.push_back('/');
    }
    *this = std::move(b.url);
    const auto new_end = static_cast<std::uint32_t>(href_.size());
    href_ += tail;
    if (query_at) query_start_ = *query_at - old_end + new_end;
    if (fragment_at) fragment_start_ = *fragment_at - old_end + new_end;
}

}  // namespace crawler
