#pragma once
// WHATWG URL parsing for the special schemes http and https. Other schemes
// (mailto:, javascript:, data:, tel:, ...) are recognised so callers can tell
// "not http(s)", but are not serialised to the standard's letter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace crawler {

class Url {
public:
    // Parses an absolute URL. Failure messages: "empty host", "invalid
    // international domain name", "invalid port number", "invalid IPv4
    // address", "invalid IPv6 address", "invalid domain character",
    // "relative URL without a base", or another short description.
    static common::Result<Url> parse(std::string_view input);
    // Parses a reference against a base URL (the "join" of a link).
    static common::Result<Url> parse(std::string_view input, const Url& base);

    // Serialisation (href).
    const std::string& str() const { return href_; }

    std::string_view scheme() const;     // lower-case, without ':'
    bool is_http() const;                // scheme is http or https
    bool is_special() const;             // http, https, ws, wss, ftp, file
    std::string_view username() const;
    std::string_view password() const;
    // Serialised host ("example.com", "127.0.0.1", "[::1]"); none without one.
    std::optional<std::string_view> host() const;
    std::optional<std::uint16_t> port() const;   // none when default or absent
    std::string_view path() const;               // percent-encoded
    std::optional<std::string_view> query() const;     // without '?'
    std::optional<std::string_view> fragment() const;  // without '#'

    void clear_fragment();
    // Sets the fragment (given without '#'; "" leaves an empty "#"),
    // percent-encoded as the standard does.
    void set_fragment(std::string_view fragment);
    // Replaces the path as the standard's pathname setter does: percent-
    // encoded, dot segments resolved, "/" for an empty http(s) path. No
    // effect on a URL with an opaque path (mailto:, data:, ...).
    void set_path(std::string_view path);
    void clear_query();

    friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

private:
    Url() = default;
    friend struct UrlBuilder;

    // Where the path and the query end inside href_.
    std::uint32_t path_end() const;
    std::uint32_t query_end() const;

    std::string href_;
    // Component boundaries inside href_ (implementation detail of url.cpp).
    // A host-less URL whose path starts with "//" has "/." between the
    // scheme and path_start_.
    std::uint32_t scheme_end_ = 0;     // index of ':'
    std::uint32_t username_end_ = 0;
    std::uint32_t host_start_ = 0;
    std::uint32_t host_end_ = 0;
    std::uint32_t path_start_ = 0;
    std::optional<std::uint32_t> query_start_;     // index of '?'
    std::optional<std::uint32_t> fragment_start_;  // index of '#'
    std::optional<std::uint16_t> port_;
    bool has_host_ = false;
    bool opaque_path_ = false;
};

}  // namespace crawler
