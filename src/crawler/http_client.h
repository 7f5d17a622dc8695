#pragma once
// The two HTTP clients of a crawl (libcurl, run on the crawl runtime).
//
// Every request carries the preset's User-Agent and the Accept and
// Accept-Language headers, has one total time-out, decodes gzip, deflate and
// Brotli, honours the standard proxy variables, requests http and https only
// (also as redirect targets) and verifies TLS peers against the root bundle
// built into the program. A body is read only when the caller wants it once
// the headers are in, and only up to a bound on its decoded size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"
#include "crawler/records.h"
#include "crawler/runtime.h"

namespace crawler {

enum class HttpErrorKind : std::uint8_t {
    Timeout,  // the total time-out ran out
    Connect,  // the connection could not be set up (DNS, TCP, TLS, proxy)
    Other,    // anything else, including a refused scheme
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string detail;  // libcurl's description, for diagnostics only
};

// "Timeout", "Connection Error" or "Request Failed".
std::string_view failure_message(HttpErrorKind kind);

// Status line and headers of a final response.
struct HttpHead {
    std::uint16_t status = 0;
    // Names lower-cased, values as received without surrounding blanks, in
    // the order received.
    std::vector<std::pair<std::string, std::string>> headers;

    // First value of the header (name compared ignoring ASCII case).
    const std::string* header(std::string_view name) const;
    bool has_header(std::string_view name) const { return header(name) != nullptr; }
    // First value as text: none when the header is absent or when any byte
    // of its value is not printable ASCII (0x20 to 0x7E) or a tab.
    std::optional<std::string_view> header_text(std::string_view name) const;
};

struct HttpResponse : HttpHead {
    // The decoded body as UTF-8 text (invalid sequences read as U+FFFD);
    // present when it was wanted and read.
    std::optional<std::string> body;
    // The wanted body could not be read whole (time-out, reset, ...).
    std::optional<HttpError> body_error;
    // The body was longer than allowed and holds only its first bytes.
    bool body_truncated = false;
};

class HttpResult {
public:
    HttpResult(HttpResponse r) : v_(std::move(r)) {}
    HttpResult(HttpError e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    HttpResponse& response() { return std::get<0>(v_); }
    const HttpResponse& response() const { return std::get<0>(v_); }
    const HttpError& error() const { return std::get<1>(v_); }

private:
    std::variant<HttpResponse, HttpError> v_;
};

// Makes the body of a response delivered by HttpClient::get_direct the
// text that HttpClient::get delivers: UTF-8, invalid sequences read as
// U+FFFD, a sequence cut by the size bound dropped. Touches every byte.
void decode_body_text(HttpResponse& response);

// Which bodies a request reads. Decided on the final response's head;
// bodies not wanted are not downloaded (the transfer ends after the head).
struct BodyRule {
    std::function<bool(const HttpHead&)> wanted;  // empty: never
    std::size_t max_bytes = kMaxPageBodyBytes;     // counted on decoded bytes

    static BodyRule none() { return {}; }
    // The body of a 2xx response, up to max_bytes.
    static BodyRule if_success(std::size_t max_bytes);
};

struct HttpClientOptions {
    UserAgentPreset user_agent = UserAgentPreset::ChromeDesktop;
    long max_redirects = kPageClientMaxRedirects;  // 0: a 3xx is returned unchanged
    long timeout_ms = kRequestTimeoutMs;
    // For tests only: PEM certificates trusted on top of the built-in roots.
    std::string extra_ca_pem;
};

HttpClientOptions page_client_options(UserAgentPreset ua);
HttpClientOptions discovery_client_options(UserAgentPreset ua);

// A shared, reference-counted client handle; copies are cheap and share the
// runtime's connection pool.
class HttpClient {
public:
    // Fails when libcurl lacks what the client needs (TLS, gzip, Brotli) or
    // when the settings cannot be built.
    static common::Result<HttpClient> build(const Runtime& runtime, HttpClientOptions options);

    // Starts a GET. `done` runs once on a runtime worker with the result,
    // unless the scope is cancelled or the runtime stops first (then it is
    // dropped unrun). Only absolute http and https URLs are requested; any
    // other is an HttpErrorKind::Other error.
    void get(std::string url, BodyRule rule, const std::shared_ptr<CancelScope>& scope,
             std::function<void(HttpResult)> done) const;

    // The same GET for a caller that keeps its work light: `done` runs on the
    // runtime's I/O thread (for a URL refused at once, on a worker), where
    // it may start further requests but must hand anything heavy to a
    // worker (Runtime::post). A body arrives as the
    // raw decoded bytes: decode_body_text turns it into text, off the I/O
    // thread.
    void get_direct(std::string url, BodyRule rule, const std::shared_ptr<CancelScope>& scope,
                    std::function<void(HttpResult)> done) const;

    // A GET that blocks the calling thread until the result is in; for the
    // discovery steps of the crawl thread. Safe from a runtime worker too,
    // and on the I/O thread (inside Runtime::run), where the wait drives the
    // transfers.
    HttpResult get_blocking(std::string url, BodyRule rule) const;

    const HttpClientOptions& options() const;
    // The runtime the client's requests run on.
    const RuntimeHandle& runtime() const;

    struct Impl;

private:
    explicit HttpClient(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace crawler
