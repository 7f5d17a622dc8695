/*
 * Runs cpp-httplib servers for tests. A single pre-routing handler answers every request: it logs
 * the request, looks up a handler by host and target, tracks concurrency, applies the scripted
 * delay or stall, and fills in the response. Routes and the request log share `mu_`. Delays wait
 * on `stop_cv_`, so the destructor can cut them short by setting `stopping_`. The file also has
 * helpers that build gzip or brotli bodies, clear proxy variables, and hold a loopback port that
 * refuses connections.
 */
#include "support/test_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/text.h"

namespace testsupport {

namespace {

// A bracketed IPv6 host keeps its brackets and loses its port: "[::1]:8080" becomes "[::1]".
// Otherwise everything from the last colon is dropped, so "A.Localhost:80" becomes "a.localhost".
// A missing header gives "".
std::string host_of(const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return text::ascii_lower(host.substr(0, close == std::string::npos ? host.size() : close + 1));
    }
    const auto colon = host.rfind(':');
    if (colon != std::string::npos) host.resize(colon);
    return text::ascii_lower(host);
}

// A single call with the final flag set flushes the whole stream, and the sink appends each piece
// the compressor emits.
std::string compress_with(httplib::detail::compressor& c, std::string_view data) {
    std::string out;
    auto sink = [&](const char* p, size_t n) {
        out.append(p, n);
        return true;
    };
    if (!c.compress(data.data(), data.size(), true, sink)) throw std::runtime_error("compression failed");
    return out;
}

// Zeros are fed in 1 MiB chunks, so memory holds only one chunk plus the compressed output. For
// 2.5 MiB the calls take 1, 1 and 0.5 MiB, and only the last one sets the final flag.
std::string compress_zeros(httplib::detail::compressor& c, std::size_t bytes) {
    const std::string chunk(1u << 20, '\0');
    std::string out;
    auto sink = [&](const char* p, size_t n) {
        out.append(p, n);
        return true;
    };
    while (bytes > 0) {
        const std::size_t n = std::min(bytes, chunk.size());
        bytes -= n;
        if (!c.compress(chunk.data(), n, bytes == 0, sink)) throw std::runtime_error("compression failed");
    }
    return out;
}

}  // namespace

// Linear scan, so with repeated names the earliest one in `headers` wins.
std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (text::iequals_ascii(n, name)) return v;
    }
    return {};
}

Reply Reply::html(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::redirect(int status, std::string location) {
    Reply r;
    r.status = status;
    // A redirect carries no Content-Type and has an empty body.
    r.content_type.reset();
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

TestServer::TestServer(Tls tls, std::size_t threads, std::chrono::seconds keep_alive) : tls_(tls) {
    const std::string dir = std::string(ORVANE_TESTDATA_DIR) + "/tls/";
    if (tls == Tls::None) {
        server_ = std::make_unique<httplib::Server>();
    } else {
        const std::string name = tls == Tls::Trusted ? "server" : "untrusted";
        server_ = std::make_unique<httplib::SSLServer>((dir + name + ".pem").c_str(),
                                                       (dir + name + ".key").c_str());
    }
    if (!server_->is_valid()) throw std::runtime_error("test server could not be set up");
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_keep_alive_max_count(100000);
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_timeout(keep_alive.count());

    // The handler returns Handled for every request, so httplib's own routing never runs and
    // unmatched targets get the 404 built below.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.host = host_of(req);
        rec.target = req.target;
        for (const auto& [n, v] : req.headers) rec.headers.emplace_back(n, v);

        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mu_);
            log_.push_back(rec);
            // A route for this exact host comes first; otherwise a host-less route, stored under
            // the empty host key, is used.
            auto it = routes_.find({rec.host, rec.target});
            if (it == routes_.end()) it = routes_.find({std::string(), rec.target});
            if (it != routes_.end()) handler = it->second;
        }
        // The CAS loop raises `peak_` to `now`. A failed compare_exchange_weak reloads `peak`, and
        // the loop ends once `now` is no longer above it.
        const std::size_t now = ++in_flight_;
        std::size_t peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
        Reply reply;
        if (handler) {
            reply = handler(rec);
        } else {
            reply = Reply::html("not found", 404);
            reply.content_type = "text/plain";
        }
        // The delay happens while the request is still counted in flight, so overlapping delayed
        // replies raise the peak.
        if (reply.delay.count() > 0) wait_or_stop(reply.delay);
        --in_flight_;

        res.status = reply.status;
        for (const auto& [n, v] : reply.headers) res.headers.emplace(n, v);
        if (reply.encoded) {
            // Keep httplib from compressing an already encoded body again.
            const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        }
        if (reply.stall.count() > 0) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            // `stall_after` is clamped to the body size.
            const std::size_t first = std::min(reply.stall_after, body->size());
            const auto stall = reply.stall;
            res.set_content_provider(
                body->size(), reply.content_type.value_or(""),
                [this, body, first, stall](size_t offset, size_t, httplib::DataSink& sink) {
                    // The first call writes bytes up to `first`. The call that arrives at `first`
                    // waits out the stall and then sends the rest; if the server is stopping it
                    // returns false, which aborts the response.
                    if (offset < first) return sink.write(body->data() + offset, first - offset);
                    if (offset == first && !wait_or_stop(stall)) return false;
                    return sink.write(body->data() + offset, body->size() - offset);
                });
            // The content provider takes a type argument, so an unset type is removed from the
            // headers afterwards.
            if (!reply.content_type) res.headers.erase("Content-Type");
        } else {
            if (reply.content_type) res.headers.emplace("Content-Type", *reply.content_type);
            res.body = std::move(reply.body);
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    // httplib listens with a backlog of 5: more simultaneous connections
    // than that lose their SYN and retry a second later. Listening again on
    // the bound socket raises the backlog.
    int listen_fd = -1;
    // The callback runs on the listening socket while it binds, which captures its descriptor for
    // the second listen() below.
    server_->set_socket_options([&listen_fd](socket_t sock) {
        httplib::default_socket_options(sock);
        listen_fd = sock;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0 || listen_fd < 0 || ::listen(listen_fd, 1024) != 0) {
        throw std::runtime_error("test server could not bind");
    }
    // Serving runs on its own thread, and the constructor polls until it runs so that callers can
    // connect straight away.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// `stopping_` is set under `stop_mu_` before the notify, so every handler in wait_or_stop wakes
// and returns false before the server is stopped and its thread joined.
TestServer::~TestServer() {
    {
        std::lock_guard<std::mutex> lock(stop_mu_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

// True when the wait ran its course, false when the server is stopping.
bool TestServer::wait_or_stop(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(stop_mu_);
    // wait_for with a predicate returns the predicate's value, and true means stopping, so it is
    // negated.
    return !stop_cv_.wait_for(lock, d, [&] { return stopping_; });
}

void TestServer::add(std::string host, std::string target, Handler handler) {
    std::lock_guard<std::mutex> lock(mu_);
    // The host is lower-cased to match host_of. An empty host serves any host, and adding the same
    // host and target again replaces the handler.
    routes_[{text::ascii_lower(host), std::move(target)}] = std::move(handler);
}

void TestServer::on(std::string target, Reply reply) {
    // The lambda owns the reply and returns a copy, so every matching request gets the same
    // response.
    add({}, std::move(target), [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}
void TestServer::on(std::string target, Handler handler) { add({}, std::move(target), std::move(handler)); }
void TestServer::on_host(std::string host, std::string target, Reply reply) {
    add(std::move(host), std::move(target),
        [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}
void TestServer::on_host(std::string host, std::string target, Handler handler) {
    add(std::move(host), std::move(target), std::move(handler));
}

// The host is inserted unchanged, so an IPv6 literal must already carry its brackets.
std::string TestServer::url(std::string_view target, std::string_view host) const {
    std::string u = tls() ? "https://" : "http://";
    u.append(host);
    u += ":" + std::to_string(port_);
    u.append(target);
    return u;
}

// Returns a copy taken under the lock, so it stays unchanged while requests keep arriving.
std::vector<RecordedRequest> TestServer::requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
}

std::size_t TestServer::request_count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return log_.size();
}

std::size_t TestServer::count(std::string_view target) const {
    std::lock_guard<std::mutex> lock(mu_);
    std::size_t n = 0;
    for (const auto& r : log_) n += r.target == target;
    return n;
}

// Also resets the peak gauge. `in_flight_` is left alone because it counts live requests.
void TestServer::clear_log() {
    std::lock_guard<std::mutex> lock(mu_);
    log_.clear();
    peak_ = 0;
}

std::string TestServer::ca_pem() { return read_file(std::string(ORVANE_TESTDATA_DIR) + "/tls/ca.pem"); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string gzip(std::string_view data) {
    httplib::detail::gzip_compressor c;
    return compress_with(c, data);
}

std::string brotli(std::string_view data) {
    httplib::detail::brotli_compressor c;
    return compress_with(c, data);
}

std::string gzip_zeros(std::size_t bytes) {
    httplib::detail::gzip_compressor c;
    return compress_zeros(c, bytes);
}

std::string brotli_zeros(std::size_t bytes) {
    httplib::detail::brotli_compressor c;
    return compress_zeros(c, bytes);
}

// Both lower- and upper-case spellings are set, and "*" in no_proxy exempts every host from
// proxying.
void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY"}) {
        unsetenv(name);
    }
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. Because
// the socket never listens, connecting to it is refused.
RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("RefusingPort: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd_);
        throw std::runtime_error("RefusingPort: bind failed");
    }
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

}  // namespace testsupport
