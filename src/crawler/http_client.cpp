#include "crawler/http_client.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>
#include <future>
#include <mutex>

#include "common/text.h"

// The root certificates every TLS peer is checked against, embedded at build
// time.
extern const unsigned char crawler_ca_bundle[];
extern const std::size_t crawler_ca_bundle_size;

namespace crawler {

namespace {

constexpr const char* kAcceptEncodings = "gzip, deflate, br";
// Response heads of one transfer (all its responses) are bounded too: a
// hostile server could otherwise stream header lines until the time-out.
constexpr std::size_t kMaxHeadBytes = 1u << 20;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view strip_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool is_http_url(std::string_view url) {
    return text::starts_with_ascii_ci(url, "http://") || text::starts_with_ascii_ci(url, "https://");
}

HttpErrorKind classify(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::Timeout;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_PROXY:
            return HttpErrorKind::Connect;
        default:
            return HttpErrorKind::Other;
    }
}

// A body cut at the size bound may end inside a UTF-8 sequence; dropping the
// partial sequence keeps the cut from adding a replacement character.
void drop_partial_tail(std::string& s) {
    const std::size_t n = s.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(s[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // continuation byte
        std::size_t need = 1;
        if ((b & 0xE0) == 0xC0) need = 2;
        else if ((b & 0xF0) == 0xE0) need = 3;
        else if ((b & 0xF8) == 0xF0) need = 4;
        if (need > back) s.resize(n - back);
        return;
    }
}

// Turns the raw decoded bytes of a read body into text. Runs off the I/O
// thread: it touches every byte of a body of up to tens of MiB.
void finish_body(HttpResult& r) {
    if (r.ok()) decode_body_text(r.response());
}

}  // namespace

void decode_body_text(HttpResponse& resp) {
    if (!resp.body) return;
    if (resp.body_truncated) drop_partial_tail(*resp.body);
    if (!text::is_valid_utf8(*resp.body)) resp.body = text::sanitize_utf8(*resp.body);
}

std::string_view failure_message(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::Timeout:
            return "Timeout";
        case HttpErrorKind::Connect:
            return "Connection Error";
        case HttpErrorKind::Other:
            break;
    }
    return "Request Failed";
}

const std::string* HttpHead::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (text::iequals_ascii(n, name)) return &v;
    }
    return nullptr;
}

std::optional<std::string_view> HttpHead::header_text(std::string_view name) const {
    const std::string* v = header(name);
    if (!v) return std::nullopt;
    for (char c : *v) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 0x20 || b > 0x7E)) return std::nullopt;
    }
    return std::string_view(*v);
}

BodyRule BodyRule::if_success(std::size_t max_bytes) {
    BodyRule r;
    r.wanted = [](const HttpHead& h) { return h.status >= 200 && h.status <= 299; };
    r.max_bytes = max_bytes;
    return r;
}

HttpClientOptions page_client_options(UserAgentPreset ua) {
    HttpClientOptions o;
    o.user_agent = ua;
    o.max_redirects = kPageClientMaxRedirects;
    return o;
}

HttpClientOptions discovery_client_options(UserAgentPreset ua) {
    HttpClientOptions o;
    o.user_agent = ua;
    o.max_redirects = kDiscoveryClientMaxRedirects;
    return o;
}

struct HttpClient::Impl {
    HttpClientOptions options;
    RuntimeHandle runtime;
    std::string user_agent;
    curl_slist* headers = nullptr;
    // The trusted roots, parsed once and shared by every TLS connection.
    // (Handing libcurl the PEM bundle as a blob instead costs a copy and a
    // compare of the whole bundle on every transfer.) Parsed at the first
    // TLS handshake: a crawl over plain HTTP never pays for it.
    mutable std::once_flag roots_once;
    mutable X509_STORE* roots = nullptr;
    // The extra test CA, also set as libcurl's CA blob: libcurl then keeps
    // connections verified against different root sets apart in the shared
    // pool (it does not compare the stores).
    curl_blob extra_ca{};

    // Easy handles of ended transfers, reset and used again: a fresh one
    // costs several allocations (a 16 KiB buffer among them) on the I/O
    // thread at every request.
    mutable std::mutex idle_mu;
    mutable std::vector<CURL*> idle;

    ~Impl() {
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        X509_STORE_free(roots);
    }

    CURL* take_easy() const {
        CURL* easy = nullptr;
        {
            std::lock_guard<std::mutex> lock(idle_mu);
            if (idle.empty()) return curl_easy_init();
            easy = idle.back();
            idle.pop_back();
        }
        curl_easy_reset(easy);
        return easy;
    }

    // Takes back a handle that is in no multi handle.
    void give_back(CURL* easy) const {
        constexpr std::size_t kMostIdle = 16;  // the fetches in flight and a few more
        {
            std::lock_guard<std::mutex> lock(idle_mu);
            if (idle.size() < kMostIdle) {
                try {
                    idle.push_back(easy);
                    return;
                } catch (...) {
                }
            }
        }
        curl_easy_cleanup(easy);
    }

    X509_STORE* trusted_roots() const;
};

namespace {

using Deliver = std::function<void(HttpResult)>;

// One GET on one easy handle. Callbacks run on the runtime's I/O thread.
class HttpTransfer final : public Transfer {
public:
    HttpTransfer(std::shared_ptr<const HttpClient::Impl> client, std::string url, BodyRule rule,
                 Deliver deliver)
        : client_(std::move(client)),
          url_(std::move(url)),
          rule_(std::move(rule)),
          deliver_(std::move(deliver)) {
        easy_ = client_->take_easy();
        if (easy_ && !configure()) {
            curl_easy_cleanup(easy_);
            easy_ = nullptr;
        }
    }
    ~HttpTransfer() override {
        // The runtime has taken it out of its multi handle by now.
        if (easy_) client_->give_back(easy_);
    }

    void* easy_handle() override { return easy_; }

    void finished(int curl_code) noexcept override {
        try {
            deliver_(result(static_cast<CURLcode>(curl_code)));
        } catch (...) {
            // The receiver is gone with its task; nothing to hand back.
        }
    }

private:
    enum class BodyState { Undecided, Read, Skip };

    bool configure() {
        const auto& c = *client_;
        const bool follow = c.options.max_redirects > 0;
        bool ok = true;
        auto set = [&](CURLoption opt, auto value) {
            ok = ok && curl_easy_setopt(easy_, opt, value) == CURLE_OK;
        };
        set(CURLOPT_URL, url_.c_str());
        set(CURLOPT_HTTPGET, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        set(CURLOPT_MAXREDIRS, follow ? c.options.max_redirects : 0L);
        set(CURLOPT_USERAGENT, c.user_agent.c_str());
        set(CURLOPT_HTTPHEADER, c.headers);
        set(CURLOPT_ACCEPT_ENCODING, kAcceptEncodings);
        set(CURLOPT_TIMEOUT_MS, c.options.timeout_ms);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_PATH_AS_IS, 1L);
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        // Only the built-in roots: no CA file or folder of the system; the
        // TLS context gets the client's store right before the handshake
        // (also for an HTTPS proxy).
        if (c.extra_ca.len) {
            set(CURLOPT_CAINFO_BLOB, &c.extra_ca);
        } else {
            set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        }
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
        set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
        set(CURLOPT_SSL_CTX_FUNCTION, &HttpTransfer::on_ssl_context);
        set(CURLOPT_SSL_CTX_DATA, const_cast<HttpClient::Impl*>(&c));
        set(CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_ERRORBUFFER, errbuf_);
        return ok;
    }

    bool follows_redirects() const { return client_->options.max_redirects > 0; }

    static CURLcode on_ssl_context(CURL*, void* ssl_ctx, void* client) {
        X509_STORE* store = static_cast<const HttpClient::Impl*>(client)->trusted_roots();
        if (!store || X509_STORE_up_ref(store) != 1) return CURLE_SSL_CERTPROBLEM;
        SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);  // takes the reference
        return CURLE_OK;
    }

    // Decides, once the head of a final response is in, whether its body is
    // read. Returns false to end the transfer at once.
    bool decide_body() {
        if (follows_redirects() && head_.status >= 300 && head_.status <= 399 &&
            head_.has_header("location")) {
            // libcurl follows it and skips its body; the next head decides.
            body_ = BodyState::Skip;
            return true;
        }
        if (rule_.wanted && rule_.wanted(head_)) {
            body_ = BodyState::Read;
            reserve_declared_length();
            return true;
        }
        body_ = BodyState::Skip;
        // Nothing to download: keep the connection for the next request.
        const auto len = head_.header_text("content-length");
        if (head_.status == 204 || head_.status == 304 || (len && strip_blanks(*len) == "0")) {
            return true;
        }
        stopped_by_us_ = true;
        return false;
    }

    // Room for the body the head announces, so an ordinary page is not copied
    // again as it grows. Only a hint: a compressed body grows past it, and a
    // false length costs at most a few MiB held until the transfer ends.
    void reserve_declared_length() {
        const auto len = head_.header_text("content-length");
        if (!len) return;
        const std::string_view digits = strip_blanks(*len);
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size()) return;
        constexpr std::size_t kMostReserved = std::size_t{4} << 20;
        bytes_.reserve(std::min({n, rule_.max_bytes, kMostReserved}));
    }

    static size_t on_header(char* data, size_t size, size_t count, void* ud) {
        auto* self = static_cast<HttpTransfer*>(ud);
        const std::size_t n = size * count;
        self->head_bytes_ += n;
        if (self->head_bytes_ > kMaxHeadBytes) {
            self->failure_ = "response head too large";
            return 0;
        }
        try {
            return self->header_line(std::string_view(data, n)) ? n : 0;
        } catch (...) {
            self->failed_inside_ = true;
            return 0;
        }
    }

    bool header_line(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            // A new response: an interim one, a redirect being followed, or
            // the final one.
            head_ = HttpHead{};
            head_done_ = false;
            body_ = BodyState::Undecided;
            const auto sp = line.find(' ');
            if (sp != std::string_view::npos) {
                unsigned v = 0;
                std::size_t i = sp + 1, digits = 0;
                for (; i < line.size() && digits < 3 && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
                    v = v * 10 + static_cast<unsigned>(line[i] - '0');
                }
                head_.status = static_cast<std::uint16_t>(v);
            }
            in_head_ = true;
            return true;
        }
        if (!in_head_) return true;  // trailers after the body
        if (line.empty()) {
            in_head_ = false;
            if (head_.status >= 100 && head_.status <= 199) return true;  // interim
            head_done_ = true;
            return decide_body();
        }
        if (is_blank(line.front())) {
            // Folded continuation of the previous field.
            if (!head_.headers.empty()) {
                auto& v = head_.headers.back().second;
                v.push_back(' ');
                v.append(strip_blanks(line));
            }
            return true;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        head_.headers.emplace_back(text::ascii_lower(strip_blanks(line.substr(0, colon))),
                                   std::string(strip_blanks(line.substr(colon + 1))));
        return true;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* ud) {
        auto* self = static_cast<HttpTransfer*>(ud);
        const std::size_t n = size * count;
        if (self->body_ != BodyState::Read) {
            self->stopped_by_us_ = true;
            return 0;
        }
        try {
            const std::size_t room = self->rule_.max_bytes - self->bytes_.size();
            if (n > room) {
                self->bytes_.append(data, room);
                self->truncated_ = true;
                self->stopped_by_us_ = true;
                return 0;
            }
            self->bytes_.append(data, n);
            return n;
        } catch (...) {
            self->failed_inside_ = true;
            return 0;
        }
    }

    HttpError error_for(CURLcode code) const {
        std::string detail = errbuf_[0] ? std::string(errbuf_) : std::string(curl_easy_strerror(code));
        return HttpError{classify(code), std::move(detail)};
    }

    HttpResult result(CURLcode code) {
        if (failed_inside_) return HttpError{HttpErrorKind::Other, "response could not be stored"};
        if (!failure_.empty()) return HttpError{HttpErrorKind::Other, failure_};
        const bool ok = code == CURLE_OK || (code == CURLE_WRITE_ERROR && stopped_by_us_);
        if (ok && !head_done_) return HttpError{HttpErrorKind::Other, "no response received"};
        if (!ok && !(head_done_ && body_ == BodyState::Read)) return error_for(code);

        HttpResponse resp;
        static_cast<HttpHead&>(resp) = std::move(head_);
        if (body_ == BodyState::Read) {
            if (ok) {
                resp.body = std::move(bytes_);
                resp.body_truncated = truncated_;
            } else {
                resp.body_error = error_for(code);
            }
        }
        return resp;
    }

    std::shared_ptr<const HttpClient::Impl> client_;
    std::string url_;
    BodyRule rule_;
    Deliver deliver_;
    CURL* easy_ = nullptr;
    char errbuf_[CURL_ERROR_SIZE] = {};

    HttpHead head_;
    bool in_head_ = false;
    bool head_done_ = false;
    BodyState body_ = BodyState::Undecided;
    std::string bytes_;
    bool truncated_ = false;
    bool stopped_by_us_ = false;
    bool failed_inside_ = false;
    std::size_t head_bytes_ = 0;
    std::string failure_;
};

// Parses PEM certificates into a fresh store; none when nothing usable.
X509_STORE* load_roots(std::string_view pem_a, std::string_view pem_b) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    std::size_t loaded = 0;
    for (std::string_view pem : {pem_a, pem_b}) {
        if (pem.empty() || pem.size() > INT_MAX) continue;
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        if (!bio) continue;
        while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            if (X509_STORE_add_cert(store, cert) == 1) ++loaded;
            X509_free(cert);
        }
        BIO_free(bio);
    }
    ERR_clear_error();
    if (loaded == 0) {
        X509_STORE_free(store);
        return nullptr;
    }
    return store;
}

// The built-in roots, parsed once per process (about a hundred and fifty
// certificates: tens of milliseconds at every crawl start otherwise); each
// client takes a reference. A client with extra test roots gets a store of
// its own.
X509_STORE* client_roots(std::string_view extra_pem) {
    const std::string_view bundle(reinterpret_cast<const char*>(crawler_ca_bundle), crawler_ca_bundle_size);
    if (!extra_pem.empty()) return load_roots(bundle, extra_pem);
    static X509_STORE* const built_in = load_roots(bundle, {});
    if (!built_in || X509_STORE_up_ref(built_in) != 1) return nullptr;
    return built_in;
}

}  // namespace

X509_STORE* HttpClient::Impl::trusted_roots() const {
    std::call_once(roots_once, [this] { roots = client_roots(options.extra_ca_pem); });
    return roots;
}

namespace {

HttpError refused_scheme() { return HttpError{HttpErrorKind::Other, "only http and https URLs are requested"}; }
HttpError runtime_stopped() { return HttpError{HttpErrorKind::Other, "the crawl runtime has stopped"}; }

}  // namespace

common::Result<HttpClient> HttpClient::build(const Runtime& runtime, HttpClientOptions options) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || info->version_num < 0x075500) return common::fail("libcurl 7.85 or later is required");
    if (!(info->features & CURL_VERSION_SSL)) return common::fail("libcurl has no TLS support");
    if (!(info->features & CURL_VERSION_LIBZ)) return common::fail("libcurl has no gzip support");
    if (!(info->features & CURL_VERSION_BROTLI)) return common::fail("libcurl has no Brotli support");
    if (!info->ssl_version || std::string_view(info->ssl_version).find("OpenSSL") == std::string_view::npos) {
        return common::fail("libcurl is not built with OpenSSL");
    }

    auto impl = std::make_shared<Impl>();
    impl->runtime = RuntimeHandle(runtime);
    impl->user_agent = std::string(user_agent_string(options.user_agent));
    for (std::string h : {std::string("Accept: ") + std::string(kAcceptHeader),
                          std::string("Accept-Language: ") + std::string(kAcceptLanguageHeader)}) {
        curl_slist* next = curl_slist_append(impl->headers, h.c_str());
        if (!next) return common::fail("request headers could not be built");
        impl->headers = next;
    }
    impl->options = std::move(options);
    if (!impl->options.extra_ca_pem.empty()) {
        impl->extra_ca.data = impl->options.extra_ca_pem.data();
        impl->extra_ca.len = impl->options.extra_ca_pem.size();
        impl->extra_ca.flags = CURL_BLOB_NOCOPY;
    }
    return HttpClient(std::move(impl));
}

const HttpClientOptions& HttpClient::options() const { return impl_->options; }

const RuntimeHandle& HttpClient::runtime() const { return impl_->runtime; }

void HttpClient::get(std::string url, BodyRule rule, const std::shared_ptr<CancelScope>& scope,
                     std::function<void(HttpResult)> done) const {
    const RuntimeHandle& rt = impl_->runtime;
    if (!is_http_url(url)) {
        rt.post([scope, done = std::move(done)] {
            if (scope && scope->cancelled()) return;
            done(refused_scheme());
        });
        return;
    }
    // The completion leaves the I/O thread at once; the body is turned into
    // text on a worker.
    Deliver deliver = [rt, scope, done = std::move(done)](HttpResult r) {
        rt.post([scope, done, r = std::move(r)]() mutable {
            if (scope && scope->cancelled()) return;
            finish_body(r);
            done(std::move(r));
        });
    };
    rt.start_transfer(
        std::make_unique<HttpTransfer>(impl_, std::move(url), std::move(rule), std::move(deliver)), scope);
}

void HttpClient::get_direct(std::string url, BodyRule rule, const std::shared_ptr<CancelScope>& scope,
                            std::function<void(HttpResult)> done) const {
    const RuntimeHandle& rt = impl_->runtime;
    if (!is_http_url(url)) {
        rt.post([scope, done = std::move(done)] {
            if (scope && scope->cancelled()) return;
            done(refused_scheme());
        });
        return;
    }
    Deliver deliver = [scope, done = std::move(done)](HttpResult r) {
        if (scope && scope->cancelled()) return;
        done(std::move(r));
    };
    rt.start_transfer(
        std::make_unique<HttpTransfer>(impl_, std::move(url), std::move(rule), std::move(deliver)), scope);
}

HttpResult HttpClient::get_blocking(std::string url, BodyRule rule) const {
    if (!is_http_url(url)) return refused_scheme();
    const RuntimeHandle& rt = impl_->runtime;
    if (rt.on_io_thread()) {
        // Nobody else drives the transfers while this thread waits.
        auto slot = std::make_shared<std::optional<HttpResult>>();
        Deliver deliver = [slot](HttpResult r) { slot->emplace(std::move(r)); };
        const bool started = rt.start_transfer(
            std::make_unique<HttpTransfer>(impl_, std::move(url), std::move(rule), std::move(deliver)), nullptr);
        if (!started) return runtime_stopped();
        rt.drive_until([&slot] { return slot->has_value(); });
        if (!slot->has_value()) return runtime_stopped();
        HttpResult r = std::move(**slot);
        finish_body(r);
        return r;
    }
    auto promise = std::make_shared<std::promise<HttpResult>>();
    auto future = promise->get_future();
    // Delivered straight from the I/O thread, so this works even when every
    // worker is busy or blocked.
    Deliver deliver = [promise](HttpResult r) { promise->set_value(std::move(r)); };
    const bool started = rt.start_transfer(
        std::make_unique<HttpTransfer>(impl_, std::move(url), std::move(rule), std::move(deliver)), nullptr);
    if (!started) return runtime_stopped();
    try {
        HttpResult r = future.get();
        finish_body(r);
        return r;
    } catch (const std::future_error&) {
        return runtime_stopped();
    }
}

}  // namespace crawler
