#pragma once
// Local HTTP and HTTPS test servers (cpp-httplib) on 127.0.0.1 with scripted
// routes. Each server listens on an ephemeral port, logs every request and
// keeps a gauge of the most requests it handled at once. Routes can be
// bound to a host name, so one server can play several sites reached as
// "a.localhost", "www.a.localhost" and so on (libcurl resolves every
// *.localhost name to the loopback address).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string host;    // Host header without the port, lower-cased
    std::string target;  // path plus query, as sent
    std::vector<std::pair<std::string, std::string>> headers;

    // First value of a header (name compared ignoring ASCII case), or "".
    std::string header(std::string_view name) const;
};

// One scripted response.
struct Reply {
    int status = 200;
    std::string body;
    // None sends no Content-Type header (for an empty body only: httplib
    // types any other as text/plain); "" sends an empty one.
    std::optional<std::string> content_type = std::string("text/html; charset=utf-8");
    // Extra headers, sent as given (values may hold any byte but CR and LF).
    std::vector<std::pair<std::string, std::string>> headers;
    // The body is already content-encoded (say so in `headers`); it goes out
    // unchanged even when the client accepts compression.
    bool encoded = false;
    // Handler-side latency before the response is produced.
    std::chrono::milliseconds delay{0};
    // After `stall_after` bytes of the body have gone out, wait this long
    // before the rest (a slow or stalled body).
    std::chrono::milliseconds stall{0};
    std::size_t stall_after = 0;

    static Reply html(std::string body, int status = 200);
    static Reply redirect(int status, std::string location);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

class TestServer {
public:
    enum class Tls { None, Trusted, Untrusted };

    // An idle keep-alive connection holds one of `threads` until
    // `keep_alive` has passed, also when the server stops: let the clients'
    // runtime go first (declare the server before it) so stopping is quick.
    explicit TestServer(Tls tls = Tls::None, std::size_t threads = 32,
                        std::chrono::seconds keep_alive = std::chrono::seconds(2));
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Routes match the request target exactly (path plus query). A route
    // with a host answers only requests for that host; host-less routes
    // answer any host. Unmatched requests get a 404.
    void on(std::string target, Reply reply);
    void on(std::string target, Handler handler);
    void on_host(std::string host, std::string target, Reply reply);
    void on_host(std::string host, std::string target, Handler handler);

    int port() const { return port_; }
    bool tls() const { return tls_ != Tls::None; }
    // "http://host:port" + target (https for a TLS server).
    std::string url(std::string_view target = "/", std::string_view host = "127.0.0.1") const;

    std::vector<RecordedRequest> requests() const;
    std::size_t request_count() const;
    // Requests whose target is exactly `target`.
    std::size_t count(std::string_view target) const;
    std::size_t peak_in_flight() const { return peak_.load(); }
    void clear_log();

    // The test root CA that signs the trusted server certificate (PEM).
    static std::string ca_pem();

private:
    struct Route;
    void add(std::string host, std::string target, Handler handler);
    bool wait_or_stop(std::chrono::milliseconds d);

    Tls tls_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mu_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RecordedRequest> log_;

    std::atomic<std::size_t> in_flight_{0};
    std::atomic<std::size_t> peak_{0};

    std::mutex stop_mu_;
    std::condition_variable stop_cv_;
    bool stopping_ = false;
};

// Reads a whole file (test data), empty when it cannot be read.
std::string read_file(const std::string& path);

// Content encodings for scripted compressed bodies.
std::string gzip(std::string_view data);
std::string brotli(std::string_view data);
// A gzip stream that inflates to `bytes` zero bytes, built without holding
// the inflated data.
std::string gzip_zeros(std::size_t bytes);
std::string brotli_zeros(std::size_t bytes);

// Clears the proxy variables, so requests go straight to the local servers.
void clear_proxy_environment();

// A loopback port that refuses connections: bound but never listening, and
// held until destroyed, so no server started in parallel can take it over.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
