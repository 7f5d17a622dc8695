// The HTTP clients on the crawl runtime, against local test servers.

#include "crawler/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_server.h"

namespace crawler {
namespace {

using namespace std::chrono_literals;
using testsupport::Reply;
using testsupport::TestServer;

// Gives each test a fresh runtime and any number of local test servers. Clients made through
// client() trust the test CA unless the options name another.
class HttpClientTest : public ::testing::Test {
protected:
    // Runs once for the suite, so proxy variables from the environment do not route requests for
    // the local servers elsewhere.
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }

    void SetUp() override {
        auto rt = Runtime::create();
        ASSERT_TRUE(rt.ok()) << rt.error();
        runtime = std::move(rt).value();
    }

    // Adds the test server CA only when the caller supplied no CA of its own. A build failure is
    // reported with EXPECT, because the helper must still return a value.
    HttpClient client(HttpClientOptions o = {}) {
        if (o.extra_ca_pem.empty()) o.extra_ca_pem = TestServer::ca_pem();
        auto c = HttpClient::build(*runtime, std::move(o));
        EXPECT_TRUE(c.ok()) << c.error();
        return std::move(c).value();
    }

    // Servers live in the fixture and outlive the runtime, so their idle
    // keep-alive connections are closed by the client side first.
    TestServer& make_server(TestServer::Tls tls = TestServer::Tls::None, std::size_t threads = 32) {
        servers.push_back(std::make_unique<TestServer>(tls, threads));
        return *servers.back();
    }

    // A rule that wants the body of every response head, capped at max decoded bytes.
    static BodyRule read_all(std::size_t max = kMaxPageBodyBytes) {
        BodyRule r;
        r.wanted = [](const HttpHead&) { return true; };
        r.max_bytes = max;
        return r;
    }

    // Declared before runtime, so members are destroyed in reverse order: the runtime goes first
    // and the servers after it.
    std::vector<std::unique_ptr<TestServer>> servers;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(HttpClientTest, SendsThePresetHeadersOnEveryRequest) {
    TestServer& server = make_server();
    server.on("/", Reply::html("ok"));
    HttpClientOptions o = page_client_options(UserAgentPreset::GooglebotMobile);
    auto r = client(o).get_blocking(server.url("/"), read_all());
    ASSERT_TRUE(r.ok()) << r.error().detail;
    ASSERT_EQ(server.request_count(), 1u);
    const auto req = server.requests().front();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.header("User-Agent"), user_agent_string(UserAgentPreset::GooglebotMobile));
    EXPECT_EQ(req.header("Accept"), kAcceptHeader);
    EXPECT_EQ(req.header("Accept-Language"), kAcceptLanguageHeader);
    // The page client is expected to offer exactly gzip, deflate and br.
    EXPECT_EQ(req.header("Accept-Encoding"), "gzip, deflate, br");
}

TEST_F(HttpClientTest, ReadsStatusHeadersAndHeaderTextRule) {
    TestServer& server = make_server();
    Reply reply = Reply::html("body", 203);
    // A tab is allowed in text values, while non-ASCII bytes and a control byte are not. The two
    // X-Twice headers differ only in case, which shows that lookup ignores case and header_text
    // returns the first value.
    reply.headers = {{"X-Plain", "a value\twith tab"},
                     {"X-Bytes", "caf\xc3\xa9"},
                     {"X-Ctl", std::string("a\x01z")},
                     {"X-Twice", "first"},
                     {"x-twice", "second"}};
    server.on("/h", reply);
    auto r = client().get_blocking(server.url("/h"), read_all());
    ASSERT_TRUE(r.ok());
    const HttpResponse& resp = r.response();
    EXPECT_EQ(resp.status, 203);
    EXPECT_EQ(resp.header_text("x-plain"), "a value\twith tab");
    EXPECT_EQ(resp.header_text("X-PLAIN"), "a value\twith tab");
    ASSERT_NE(resp.header("x-bytes"), nullptr);
    EXPECT_EQ(*resp.header("x-bytes"), "caf\xc3\xa9");
    // header() still gives the raw bytes; header_text() yields nothing for a value that is not
    // plain text.
    EXPECT_EQ(resp.header_text("x-bytes"), std::nullopt);
    EXPECT_EQ(resp.header_text("x-ctl"), std::nullopt);
    EXPECT_EQ(resp.header_text("x-twice"), "first");
    EXPECT_FALSE(resp.has_header("x-missing"));
    EXPECT_EQ(resp.body, "body");
}

TEST_F(HttpClientTest, DecodesContentEncodingsAndReplacesInvalidUtf8) {
    TestServer& server = make_server();
    const std::string page = "<html><body>" + std::string(5000, 'x') + "</body></html>";
    // The server compresses this reply according to what the client accepts. The /gzip and /br
    // replies carry pre-compressed bytes.
    server.on("/auto", Reply::html(page));  // the server compresses what the client accepts
    for (auto [path, encoding, bytes] :
         {std::tuple{"/gzip", "gzip", testsupport::gzip(page)},
          std::tuple{"/br", "br", testsupport::brotli(page)}}) {
        Reply reply = Reply::html(bytes);
        // encoded marks the bytes as already compressed, so they are sent as they are, with the
        // given Content-Encoding.
        reply.encoded = true;
        reply.headers = {{"Content-Encoding", encoding}};
        server.on(path, reply);
    }
    server.on("/latin1", Reply::html("caf\xe9 \xff ok"));
    const HttpClient c = client();
    for (const char* path : {"/auto", "/gzip", "/br"}) {
        auto r = c.get_blocking(server.url(path), read_all());
        ASSERT_TRUE(r.ok()) << path << ": " << r.error().detail;
        EXPECT_EQ(r.response().body, page) << path;
    }
    auto r = c.get_blocking(server.url("/latin1"), read_all());
    ASSERT_TRUE(r.ok());
    // The Latin-1 bytes 0xE9 and 0xFF are not valid UTF-8; each becomes U+FFFD (EF BF BD).
    EXPECT_EQ(r.response().body, "caf\xef\xbf\xbd \xef\xbf\xbd ok");
}

TEST_F(HttpClientTest, BoundsBodiesByDecodedSize) {
    TestServer& server = make_server();
    // 64 MiB of zeros, which compress to a small body; the decoded size is what must hit the
    // bound.
    constexpr std::size_t kBomb = 64u << 20;
    for (auto [path, encoding, bytes] :
         {std::tuple{"/gzip-bomb", "gzip", testsupport::gzip_zeros(kBomb)},
          std::tuple{"/br-bomb", "br", testsupport::brotli_zeros(kBomb)}}) {
        Reply reply = Reply::html(bytes);
        reply.encoded = true;
        reply.headers = {{"Content-Encoding", encoding}};
        server.on(path, reply);
    }
    server.on("/plain", Reply::html(std::string(3000, 'p')));
    // A multi-byte character cut by the bound is dropped, not replaced.
    server.on("/cut", Reply::html("ab\xe2\x82\xac"));
    const HttpClient c = client();
    // Inflating 32 MiB can take longer than the crawl's 12 seconds on a
    // loaded machine (or under the sanitizers); the bound is what is checked.
    HttpClientOptions patient;
    // 120 seconds, for the decompression bombs only.
    patient.timeout_ms = 120000;
    const HttpClient bombs = client(patient);
    for (const char* path : {"/gzip-bomb", "/br-bomb"}) {
        auto r = bombs.get_blocking(server.url(path), read_all(kMaxPageBodyBytes));
        ASSERT_TRUE(r.ok()) << path << ": " << r.error().detail;
        EXPECT_TRUE(r.response().body_truncated) << path;
        // The body stops exactly at the bound, with body_truncated set.
        EXPECT_EQ(r.response().body->size(), kMaxPageBodyBytes) << path;
    }
    // A 3000-byte plain body cut to 1000 bytes is marked truncated.
    auto r = c.get_blocking(server.url("/plain"), read_all(1000));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.response().body_truncated);
    EXPECT_EQ(r.response().body, std::string(1000, 'p'));
    r = c.get_blocking(server.url("/cut"), read_all(4));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.response().body, "ab");
    // A bound equal to the body size is not a truncation.
    r = c.get_blocking(server.url("/plain"), read_all(3000));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.response().body_truncated);
}

TEST_F(HttpClientTest, UnwantedBodiesAreNotDownloaded) {
    TestServer& server = make_server();
    // A body that would stall far past the time-out: reading it would fail.
    Reply reply = Reply::html(std::string(100000, 'z'));
    // After 10 bytes, the server pauses for 60 seconds, far beyond either client's time-out.
    reply.stall = 60s;
    reply.stall_after = 10;
    server.on("/stalls", reply);
    // The short time-out only where a time-out is the answer: on a loaded
    // machine the head alone may take longer than a second.
    HttpClientOptions o;
    o.timeout_ms = 1000;
    const HttpClient quick = client(o);
    const HttpClient c = client();

    // BodyRule::none() wants no body. The result returns after the head, with neither a body nor a
    // body error.
    auto skipped = c.get_blocking(server.url("/stalls"), BodyRule::none());
    ASSERT_TRUE(skipped.ok()) << skipped.error().detail;
    EXPECT_EQ(skipped.response().status, 200);
    EXPECT_FALSE(skipped.response().body.has_value());
    EXPECT_FALSE(skipped.response().body_error.has_value());

    // Wanted, the same body fails with a classified error on the response.
    auto read = quick.get_blocking(server.url("/stalls"), read_all());
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read.response().body_error.has_value());
    EXPECT_EQ(read.response().body_error->kind, HttpErrorKind::Timeout);
    EXPECT_FALSE(read.response().body.has_value());
}

TEST_F(HttpClientTest, ClassifiesErrors) {
    TestServer& server = make_server();
    Reply slow = Reply::html("late");
    slow.delay = 5s;
    server.on("/slow", slow);
    // A local port that refuses connections, which must be classified as Connect.
    const testsupport::RefusingPort refusing;
    // Only the time-out case gets the short time-out: on a loaded machine a
    // refused connection or a long head could otherwise run out of time
    // first and read as "Timeout".
    HttpClientOptions o;
    // 500 ms against the reply's 5-second delay.
    o.timeout_ms = 500;
    const HttpClient quick = client(o);
    const HttpClient c = client();

    auto timeout = quick.get_blocking(server.url("/slow"), read_all());
    ASSERT_FALSE(timeout.ok());
    EXPECT_EQ(timeout.error().kind, HttpErrorKind::Timeout);

    auto refused = c.get_blocking("http://127.0.0.1:" + std::to_string(refusing.port()) + "/", read_all());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::Connect);

    // Endless header lines end the transfer instead of filling memory.
    Reply huge_head = Reply::html("x");
    // 1500 headers of about 1000 bytes each, roughly 1.5 MB of head, must be classified as Other.
    for (int i = 0; i < 1500; ++i) huge_head.headers.emplace_back("X-H" + std::to_string(i), std::string(1000, 'h'));
    server.on("/huge-head", huge_head);
    auto head = c.get_blocking(server.url("/huge-head"), read_all());
    ASSERT_FALSE(head.ok());
    EXPECT_EQ(head.error().kind, HttpErrorKind::Other);

    // Non-HTTP schemes and a relative URL are rejected as Other.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "/relative"}) {
        auto other = c.get_blocking(url, read_all());
        ASSERT_FALSE(other.ok()) << url;
        EXPECT_EQ(other.error().kind, HttpErrorKind::Other) << url;
    }
    // failure_message maps each error kind to fixed text.
    EXPECT_EQ(failure_message(HttpErrorKind::Timeout), "Timeout");
    EXPECT_EQ(failure_message(HttpErrorKind::Connect), "Connection Error");
    EXPECT_EQ(failure_message(HttpErrorKind::Other), "Request Failed");
}

TEST_F(HttpClientTest, VerifiesTlsAgainstBuiltInRootsOnly) {
    TestServer& trusted = make_server(TestServer::Tls::Trusted);
    TestServer& untrusted = make_server(TestServer::Tls::Untrusted);
    trusted.on("/", Reply::html("secure"));
    untrusted.on("/", Reply::html("secure"));

    // The trusted server is reached through a host name under localhost rather than by bare
    // address.
    auto ok = client().get_blocking(trusted.url("/", "www.a.localhost"), read_all());
    ASSERT_TRUE(ok.ok()) << ok.error().detail;
    EXPECT_EQ(ok.response().body, "secure");

    auto bad = client().get_blocking(untrusted.url("/"), read_all());
    ASSERT_FALSE(bad.ok());
    // A certificate the client cannot verify fails as a connection error.
    EXPECT_EQ(bad.error().kind, HttpErrorKind::Connect);

    // Without the test CA the built-in roots do not know the server.
    auto built = HttpClient::build(*runtime, HttpClientOptions{});
    ASSERT_TRUE(built.ok());
    auto unknown = built.value().get_blocking(trusted.url("/"), read_all());
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().kind, HttpErrorKind::Connect);
    // Only the verified request reached a handler; both failed handshakes produced no request.
    EXPECT_EQ(untrusted.request_count() + trusted.request_count(), 1u);
}

TEST_F(HttpClientTest, PageClientReturnsRedirectsUnfollowed) {
    TestServer& server = make_server();
    // The page client hands back the 301 itself, so /to is never requested.
    server.on("/from", Reply::redirect(301, "/to"));
    server.on("/to", Reply::html("target"));
    auto r = client(page_client_options(UserAgentPreset::ChromeDesktop))
                 .get_blocking(server.url("/from"), read_all());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.response().status, 301);
    EXPECT_EQ(r.response().header_text("location"), "/to");
    EXPECT_EQ(server.count("/to"), 0u);
}

TEST_F(HttpClientTest, DiscoveryClientFollowsUpToFiveRedirectsOverHttpOnly) {
    TestServer& server = make_server();
    // Chain /r0 → /r1 → … → /r6. From /r1, five redirects lead to /r6; from /r0 it takes six, one
    // more than allowed.
    for (int i = 0; i < 6; ++i) {
        server.on("/r" + std::to_string(i), Reply::redirect(302, "/r" + std::to_string(i + 1)));
    }
    server.on("/r6", Reply::html("end"));
    server.on("/to-file", Reply::redirect(301, "file:///etc/passwd"));
    server.on("/to-ftp", Reply::redirect(301, "ftp://127.0.0.1/x"));
    const HttpClient c = client(discovery_client_options(UserAgentPreset::ChromeDesktop));

    auto five = c.get_blocking(server.url("/r1"), BodyRule::if_success(kMaxRobotsBodyBytes));
    ASSERT_TRUE(five.ok()) << five.error().detail;
    EXPECT_EQ(five.response().status, 200);
    EXPECT_EQ(five.response().body, "end");

    auto six = c.get_blocking(server.url("/r0"), BodyRule::if_success(kMaxRobotsBodyBytes));
    ASSERT_FALSE(six.ok());
    EXPECT_EQ(six.error().kind, HttpErrorKind::Other);

    // Redirects to file: or ftp: URLs are refused as Other instead of being followed.
    for (const char* path : {"/to-file", "/to-ftp"}) {
        auto refused = c.get_blocking(server.url(path), BodyRule::if_success(kMaxRobotsBodyBytes));
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error().kind, HttpErrorKind::Other) << path;
    }
}

TEST_F(HttpClientTest, UsesTheProxyFromTheEnvironment) {
    TestServer& proxy = make_server();
    // The handler is keyed on the absolute URL, because a request through a proxy names the full
    // URL. A .invalid host cannot resolve, so only the proxy can answer.
    proxy.on("http://site.invalid/page", Reply::html("via proxy"));
    // The proxy's base URL becomes http_proxy. Both no_proxy spellings are removed, so no host is
    // exempt.
    setenv("http_proxy", proxy.url("").c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    auto r = client().get_blocking("http://site.invalid/page", read_all());
    // Cleared before any assertion can return early, so later tests never see the proxy.
    testsupport::clear_proxy_environment();
    ASSERT_TRUE(r.ok()) << r.error().detail;
    EXPECT_EQ(r.response().body, "via proxy");
}

TEST_F(HttpClientTest, RunsManyRequestsAtOnceAndJoinsInFinishOrder) {
    // 64 server threads, so all 40 requests can be served at the same time.
    TestServer& server = make_server(TestServer::Tls::None, 64);
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        Reply r = Reply::html(std::to_string(i));
        // The 3-second delay against 300 ms for the others makes the first request finish last, so
        // the join order differs from the spawn order.
        r.delay = i == 0 ? 3000ms : 300ms;  // the first one spawned finishes last, even on a loaded machine
        server.on("/p" + std::to_string(i), r);
    }
    const HttpClient c = client();
    JoinSet<std::string> set(*runtime);
    for (int i = 0; i < kCount; ++i) {
        // Each task holds its own copy of the client and its URL, so nothing refers to the loop's
        // locals after spawning.
        set.spawn([c, url = server.url("/p" + std::to_string(i))](Promise<std::string> p) {
            c.get(url, BodyRule::if_success(100), p.scope(), [p](HttpResult r) {
                // Errors are turned into values, so every task yields a string and a failure shows
                // in the printed order.
                if (!r.ok()) return p.set_value("error: " + r.error().detail);
                p.set_value(r.response().body.value_or("no body"));
            });
        });
    }
    EXPECT_EQ(set.len(), static_cast<std::size_t>(kCount));
    std::vector<std::string> order;
    // join_next yields results in finish order and ends when the set is empty.
    while (auto joined = set.join_next()) {
        ASSERT_TRUE(joined->has_value());
        order.push_back(**joined);
    }
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(order.back(), "0") << ::testing::PrintToString(order);
    EXPECT_EQ(set.len(), 0u);
    // More than 8 requests in flight at the server at once shows the requests were not serialized.
    EXPECT_GT(server.peak_in_flight(), 8u);
}

TEST_F(HttpClientTest, BlockingRequestsWorkFromABusyWorker) {
    // With a single worker, the blocking request below runs on the only worker there is. The test
    // passes only if get_blocking completes without a free worker.
    auto one = Runtime::create(1);
    ASSERT_TRUE(one.ok());
    TestServer& server = make_server();
    server.on("/", Reply::html("inner"));
    HttpClientOptions o;
    o.extra_ca_pem = TestServer::ca_pem();
    auto c = HttpClient::build(*one.value(), o);
    ASSERT_TRUE(c.ok());
    JoinSet<std::string> set(*one.value());
    set.spawn([c = c.value(), url = server.url("/")](Promise<std::string> p) {
        auto r = c.get_blocking(url, BodyRule::if_success(100));
        p.set_value(r.ok() ? r.response().body.value_or("") : "error");
    });
    auto joined = set.join_next();
    ASSERT_TRUE(joined && joined->has_value());
    EXPECT_EQ(**joined, "inner");
}

}  // namespace
}  // namespace crawler
