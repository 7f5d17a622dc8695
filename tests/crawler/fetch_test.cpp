// Single-URL fetch with redirect tracing, against local test servers.

#include "crawler/fetch.h"

#include <gtest/gtest.h>

#include "support/test_server.h"

namespace crawler {
namespace {

using namespace std::chrono_literals;
using testsupport::Reply;
using testsupport::TestServer;

// Each test gets a fresh runtime and a default client built in SetUp; tests that need another
// time-out or a client that cannot send build their own and pass it to fetch.
class FetchTest : public ::testing::Test {
protected:
    // Runs once, before any test in the suite, so every client built in SetUp or build_client is
    // built after the proxy environment has been cleared.
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }

    void SetUp() override {
        // The runtime must exist before build_client runs, because building a client dereferences
        // it.
        auto rt = Runtime::create();
        // A fatal failure here makes gtest skip the test body, so no test runs without a runtime.
        ASSERT_TRUE(rt.ok()) << rt.error();
        runtime = std::move(rt).value();
        // The default client uses the crawl's own request time-out; only
        // TimeoutsAndConnectionFailures and OversizedPageIsAuditedOnItsFirst32MiB build clients
        // with other values.
        client.emplace(build_client(kRequestTimeoutMs));
    }

    // Page-client options for the Chrome desktop preset, with the time-out replaced and the test
    // servers' CA added. EXPECT_TRUE is used because ASSERT_* may only appear in functions
    // returning void.
    HttpClient build_client(long timeout_ms) {
        HttpClientOptions o = page_client_options(UserAgentPreset::ChromeDesktop);
        o.timeout_ms = timeout_ms;
        // Trusted test servers chain to this CA; the Untrusted kind still ends in "Connection
        // Error" with this client.
        o.extra_ca_pem = TestServer::ca_pem();
        auto c = HttpClient::build(*runtime, std::move(o));
        EXPECT_TRUE(c.ok()) << c.error();
        return std::move(c).value();
    }

    // Servers outlive the runtime (see TestServer).
    TestServer& make_server(TestServer::Tls tls = TestServer::Tls::None) {
        // Kept by unique_ptr, so the returned reference stays valid when later calls grow the
        // vector.
        servers.push_back(std::make_unique<TestServer>(tls));
        return *servers.back();
    }

    // Spawns one fetch on a JoinSet bound to the fixture's runtime and waits for its single
    // result. The found-on URL is fixed, and several tests check that outcomes echo it back; a
    // null `with` means the fixture's client.
    FetchOutcome fetch(const std::string& url, const HttpClient* with = nullptr) {
        auto parsed = Url::parse(url);
        // The parse error is recorded together with the URL, so the test log names the input that
        // did not parse.
        if (!parsed) ADD_FAILURE() << url << ": " << parsed.error();
        JoinSet<FetchOutcome> set(*runtime);
        spawn_fetch(set, parsed.value(), "https://found.example/on", with ? *with : *client);
        // join_next yields nothing, or an entry without a value, when the task ended without
        // producing an outcome.
        auto joined = set.join_next();
        if (!joined || !joined->has_value()) {
            ADD_FAILURE() << "fetch ended without an outcome";
            // The test has already failed; this placeholder Failure only keeps the return type.
            return outcome::Failure{url, "no outcome", ""};
        }
        // The first dereference opens the joined entry and the second its value; the outcome is
        // moved out.
        return std::move(**joined);
    }

    // Declared first, so it is destroyed after client and runtime, the two members declared below
    // it.
    std::vector<std::unique_ptr<TestServer>> servers;
    std::unique_ptr<Runtime> runtime;
    std::optional<HttpClient> client;
};

// Gives the message of either failure alternative. Any other alternative is described by its
// index, so a mismatch in EXPECT_EQ shows which kind of outcome came back.
std::string failure_message_of(const FetchOutcome& o) {
    if (const auto* f = std::get_if<outcome::Failure>(&o)) return f->message;
    if (const auto* r = std::get_if<outcome::RedirectFailure>(&o)) return r->message;
    return "(no failure, outcome index " + std::to_string(o.index()) + ")";
}

// The outcome as the expected variant; a mismatch fails the test (std::get
// throws after the message is recorded).
template <class T>
const T& as(const FetchOutcome& o) {
    // The failure is recorded before std::get, so the log shows the actual alternative and its
    // message rather than only the exception.
    if (!std::holds_alternative<T>(o)) {
        ADD_FAILURE() << "outcome index " << o.index() << ": " << failure_message_of(o);
    }
    return std::get<T>(o);
}

// The requested URL keeps its fragment, while final_url drops it; both security headers are
// detected and size equals the body's byte count.
TEST_F(FetchTest, HtmlPageWithoutRedirects) {
    TestServer& s = make_server();
    const std::string body = "<html><head><title>T</title></head><body>x</body></html>";
    Reply page = Reply::html(body);
    page.headers = {{"Strict-Transport-Security", "max-age=1"}, {"X-Content-Type-Options", "nosniff"}};
    s.on("/page", page);
    const FetchOutcome o = fetch(s.url("/page#section"));
    const auto& html = as<outcome::HtmlPage>(o);
    EXPECT_EQ(html.url, s.url("/page#section"));
    EXPECT_EQ(html.final_url.str(), s.url("/page"));
    EXPECT_EQ(html.found_on, "https://found.example/on");
    EXPECT_EQ(html.status, 200);
    EXPECT_FALSE(html.redirect_chain.has_value());
    EXPECT_EQ(html.size, body.size());
    EXPECT_TRUE(html.hsts);
    EXPECT_TRUE(html.x_content_type_options);
    EXPECT_EQ(html.extract.title, "T");
    // Neither header set on this reply is reported as a cache header (see
    // CacheHeaderIsTheFirstReadableInOrder).
    EXPECT_FALSE(html.cache_header.has_value());
}

TEST_F(FetchTest, RedirectsAreTracedHopByHop) {
    TestServer& s = make_server();
    s.on("/dir1/start", Reply::redirect(301, "/dir2/next"));
    // "page" resolved against /dir2/next gives /dir2/page. Resolved against the first URL it would
    // give /dir1/page, which serves a 404; the count check at the end shows that path was never
    // requested.
    s.on("/dir2/next", Reply::redirect(302, "page"));  // relative to the current hop
    Reply page = Reply::html("<a href=\"sibling\">s</a>");
    // Only the last hop is delayed, so response_ms >= 100 shows the time runs to the final
    // response and not only to the first hop.
    page.delay = 100ms;
    s.on("/dir2/page", page);
    s.on("/dir1/page", Reply::html("wrong base", 404));
    const auto o = fetch(s.url("/dir1/start"));
    const auto& html = as<outcome::HtmlPage>(o);
    EXPECT_EQ(html.url, s.url("/dir1/start"));
    EXPECT_EQ(html.final_url.str(), s.url("/dir2/page"));
    ASSERT_TRUE(html.redirect_chain.has_value());
    // Only the redirect responses appear, in order, joined by " -> "; the final 200 is not listed,
    // and hops counts the redirects.
    EXPECT_EQ(html.redirect_chain->chain, "301 -> 302");
    EXPECT_EQ(html.redirect_chain->hops, 2u);
    // Extraction saw the final URL; the clock covered every hop.
    ASSERT_EQ(html.extract.links.size(), 1u);
    // "sibling" resolved against the final URL /dir2/page gives /dir2/sibling.
    EXPECT_EQ(html.extract.links[0].str(), s.url("/dir2/sibling"));
    EXPECT_GE(html.response_ms, 100u);
    EXPECT_EQ(s.count("/dir1/page"), 0u);
}

TEST_F(FetchTest, RedirectLoopsAreDetected) {
    TestServer& s = make_server();
    s.on("/self", Reply::redirect(301, "/self"));
    // The target differs from the current URL only by its fragment and still counts as a loop.
    s.on("/frag", Reply::redirect(302, "/frag#top"));
    // An empty Location resolves to the current URL, so it is reported as a loop after one hop
    // rather than as an invalid location.
    s.on("/empty", Reply::redirect(307, ""));
    s.on("/a", Reply::redirect(301, "/b"));
    // An absolute target with a fragment pointing back at /a, which was already visited, so the
    // second redirect closes the loop.
    s.on("/b", Reply::redirect(302, s.url("/a#again")));
    struct Case {
        const char* path;
        const char* chain;
        std::uint64_t hops;
        const char* last_target;
    } cases[] = {
        {"/self", "301", 1, "/self"},
        {"/frag", "302", 1, "/frag"},
        {"/empty", "307", 1, "/empty"},
        {"/a", "301 -> 302", 2, "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto o = fetch(s.url(c.path));
        const auto& r = as<outcome::RedirectFailure>(o);
        EXPECT_EQ(r.url, s.url(c.path));
        EXPECT_EQ(r.message, "Redirect Loop");
        EXPECT_TRUE(r.is_loop);
        EXPECT_EQ(r.chain, c.chain);
        EXPECT_EQ(r.hops, c.hops);
        // last_target is reported without its fragment: the "/frag#top" target comes back as
        // s.url("/frag").
        EXPECT_EQ(r.last_target, s.url(c.last_target));
        EXPECT_EQ(r.found_on, "https://found.example/on");
    }
}

TEST_F(FetchTest, SevenRedirectsAreFollowedTheEighthIsTooMany) {
    TestServer& s = make_server();
    // /seven/0 .. /seven/6 redirect onward, /seven/7 is the page.
    for (int i = 0; i < 7; ++i) {
        // i % 2 gives 301 for even i and 302 for odd i, so hops 0 to 6 produce the alternating
        // chain checked below, which starts and ends with 301.
        s.on("/seven/" + std::to_string(i), Reply::redirect(i % 2 ? 302 : 301, "/seven/" + std::to_string(i + 1)));
        // /eight/0 to /eight/7 all redirect (the last one is set after the loop), which makes
        // eight redirects before the page at /eight/8.
        s.on("/eight/" + std::to_string(i), Reply::redirect(308, "/eight/" + std::to_string(i + 1)));
        // /back/7 sends the eighth redirect back to /back/3, so that response is both the eighth
        // redirect and a loop.
        s.on("/back/" + std::to_string(i), Reply::redirect(301, "/back/" + std::to_string(i + 1)));
    }
    s.on("/seven/7", Reply::html("<p>end</p>"));
    s.on("/eight/7", Reply::redirect(308, "/eight/8"));
    s.on("/eight/8", Reply::html("never requested"));
    s.on("/back/7", Reply::redirect(301, "/back/3"));

    // Seven redirects are within the limit and the final page is returned.
    const auto seven = fetch(s.url("/seven/0"));
    const auto& html = as<outcome::HtmlPage>(seven);
    ASSERT_TRUE(html.redirect_chain.has_value());
    EXPECT_EQ(html.redirect_chain->hops, 7u);
    EXPECT_EQ(html.redirect_chain->chain, "301 -> 302 -> 301 -> 302 -> 301 -> 302 -> 301");
    EXPECT_EQ(html.final_url.str(), s.url("/seven/7"));

    // The eighth redirect response is counted in hops and its target is reported, but the zero
    // request count for /eight/8 shows it is never followed.
    const auto eight = fetch(s.url("/eight/0"));
    const auto& too_many = as<outcome::RedirectFailure>(eight);
    EXPECT_EQ(too_many.message, "Too Many Redirects (8+)");
    EXPECT_FALSE(too_many.is_loop);
    EXPECT_EQ(too_many.hops, 8u);
    EXPECT_EQ(too_many.chain, "308 -> 308 -> 308 -> 308 -> 308 -> 308 -> 308 -> 308");
    EXPECT_EQ(too_many.last_target, s.url("/eight/8"));
    EXPECT_EQ(s.count("/eight/8"), 0u);

    // On the eighth redirect response the loop test comes first.
    const auto back = fetch(s.url("/back/0"));
    const auto& loop = as<outcome::RedirectFailure>(back);
    EXPECT_EQ(loop.message, "Redirect Loop");
    EXPECT_EQ(loop.hops, 8u);
    // The target points back to /back/3, which was visited earlier in the chain.
    EXPECT_EQ(loop.last_target, s.url("/back/3"));
}

TEST_F(FetchTest, UnusableLocationsAndErrorStatuses) {
    TestServer& s = make_server();
    // A 3xx status with no Location header is reported as "No Location".
    Reply no_location = Reply::html("", 304);
    s.on("/304", no_location);
    // Raw non-ASCII bytes in the Location are rejected, as is the DEL control byte on the next
    // line.
    s.on("/raw-utf8", Reply::redirect(301, "/caf\xc3\xa9"));
    s.on("/ctl", Reply::redirect(302, std::string("/a\x7f")));
    // The target has a scheme but no host, which gives a different message from an unreadable
    // Location.
    s.on("/no-host", Reply::redirect(301, "http://"));
    // The Location is accepted but the request fails, and the message carries no HTTP status.
    s.on("/to-file", Reply::redirect(303, "file:///etc/passwd"));
    // The failure carries the final hop's status, while url stays the first one requested.
    s.on("/to-404", Reply::redirect(301, "/gone"));
    s.on("/gone", Reply::html("missing", 404));
    s.on("/error", Reply::html("oops", 503));
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"/304", "HTTP 304 (No Location)"},
        {"/raw-utf8", "HTTP 301 (Invalid Location)"},
        {"/ctl", "HTTP 302 (Invalid Location)"},
        {"/no-host", "HTTP 301 (Bad Redirect URL)"},
        {"/to-file", "Request Failed"},
        {"/to-404", "HTTP 404"},
        {"/error", "HTTP 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto o = fetch(s.url(c.path));
        // None of these cases is a RedirectFailure; in the tests above that alternative appears
        // only for loops and the redirect limit.
        const auto& f = as<outcome::Failure>(o);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.url, s.url(c.path));  // the URL as requested, whatever hop failed
        EXPECT_EQ(f.found_on, "https://found.example/on");
    }
}

TEST_F(FetchTest, ContentTypeDecidesHtml) {
    TestServer& s = make_server();
    // Builds an HTML reply with its Content-Type replaced; nullopt leaves the type to the server's
    // default typing of the body.
    auto typed = [](std::optional<std::string> type, std::string body = "<p>x</p>") {
        Reply r = Reply::html(std::move(body));
        r.content_type = std::move(type);
        return r;
    };
    // Upper case and parameters still make an HTML type; the body byte 0xE9 is checked further
    // down.
    s.on("/mixed-case", typed("TEXT/HTML; Charset=ISO-8859-1", "caf\xe9"));
    s.on("/xhtml", typed("application/xhtml+xml"));
    s.on("/none", typed(std::nullopt, ""));  // the server types every non-empty body
    // A type value with a byte outside ASCII is still taken as HTML.
    s.on("/not-text", typed("text/html\xff"));
    // An empty type string is not HTML, unlike a missing type (/none).
    s.on("/empty", typed(""));
    s.on("/json", typed("application/json"));
    Reply pdf = typed("application/pdf", std::string(100000, '%'));
    pdf.stall = 60s;  // reading this body would time out
    // The server sends 10 bytes and then stalls for 60 s, so only a fetch that stops after reading
    // the headers ends in time.
    pdf.stall_after = 10;
    s.on("/pdf", pdf);
    Reply no_content = typed(std::nullopt, "");
    no_content.status = 204;
    s.on("/204", no_content);

    // With the crawl's own time-out: a fetch that read the stalling PDF body
    // would end in "Timeout" rather than NonHtml.
    for (const char* path : {"/xhtml", "/none", "/not-text"}) {
        SCOPED_TRACE(path);
        // The result is discarded; as<> records the failure if the outcome is not an HtmlPage.
        as<outcome::HtmlPage>(fetch(s.url(path)));
    }
    for (const char* path : {"/empty", "/json", "/pdf"}) {
        SCOPED_TRACE(path);
        const auto o = fetch(s.url(path));
        const auto& non = as<outcome::NonHtml>(o);
        EXPECT_EQ(non.final_url.str(), s.url(path));
        EXPECT_FALSE(non.redirect_chain.has_value());
    }
    // Decoded as UTF-8 whatever the declared charset: the 0xE9 byte becomes
    // U+FFFD, three bytes, and the size counts the decoded text.
    const auto latin = fetch(s.url("/mixed-case"));
    // "caf" is 3 bytes and U+FFFD is 3 bytes in UTF-8, which gives 6.
    EXPECT_EQ(as<outcome::HtmlPage>(latin).size, 6u);

    const auto empty = fetch(s.url("/204"));
    const auto& html = as<outcome::HtmlPage>(empty);
    // A 204 with neither body nor type is still an HtmlPage, with size 0.
    EXPECT_EQ(html.status, 204);
    EXPECT_EQ(html.size, 0u);
}

TEST_F(FetchTest, CacheHeaderIsTheFirstReadableInOrder) {
    TestServer& s = make_server();
    auto with = [](std::vector<std::pair<std::string, std::string>> headers) {
        Reply r = Reply::html("<p>x</p>");
        r.headers = std::move(headers);
        return r;
    };
    // x-cache is reported even though CF-Cache-Status comes first in the response, so the
    // response's header order does not decide which header is used.
    s.on("/both", with({{"CF-Cache-Status", "DYNAMIC"}, {"X-Cache", "HIT"}}));
    // The first value is not plain ASCII and is skipped for the next one; header names come back
    // in lower case, formatted as "name: value".
    s.on("/bad-first", with({{"X-LiteSpeed-Cache", "hit\xc3\xa9"}, {"X-WP-Super-Cache", "Served"}}));
    // An empty value still counts and gives "x-cache: " with a trailing space.
    s.on("/empty", with({{"x-cache", ""}}));
    s.on("/none", with({}));
    struct Case {
        const char* path;
        std::optional<std::string> header;
    } cases[] = {
        {"/both", "x-cache: HIT"},
        {"/bad-first", "x-wp-super-cache: Served"},
        {"/empty", "x-cache: "},
        {"/none", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto o = fetch(s.url(c.path));
        EXPECT_EQ(as<outcome::HtmlPage>(o).cache_header, c.header);
    }
}

TEST_F(FetchTest, TimeoutsAndConnectionFailures) {
    TestServer& s = make_server();
    // Serves TLS with a certificate that the clients' added CA does not make acceptable.
    TestServer& untrusted = make_server(TestServer::Tls::Untrusted);
    untrusted.on("/", Reply::html("<p>x</p>"));
    // The server sends 1000 bytes of a 200000-byte body and then stalls.
    Reply stalled_body = Reply::html(std::string(200000, 'b'));
    stalled_body.stall = 60s;
    stalled_body.stall_after = 1000;
    s.on("/stalled-body", stalled_body);
    Reply slow_head = Reply::html("late");
    // The server withholds the response for 60 s; /hop reaches it only through a redirect, so that
    // time-out happens on the second hop.
    slow_head.delay = 60s;
    s.on("/slow-head", slow_head);
    s.on("/hop", Reply::redirect(301, "/slow-head"));
    // A local port on which the connection in the last case fails.
    const testsupport::RefusingPort refused;

    // Only the time-out cases get the short time-out, so a loaded machine
    // cannot turn a refused connection or a bad certificate into "Timeout".
    const HttpClient quick = build_client(1000);
    struct Case {
        std::string url;
        const char* message;
        const HttpClient* client;
    } cases[] = {
        // An HTML body that cannot be read is a failure, not a non-HTML page.
        {s.url("/stalled-body"), "Timeout", &quick},
        {s.url("/slow-head"), "Timeout", &quick},
        {s.url("/hop"), "Timeout", &quick},
        {untrusted.url("/", "a.localhost"), "Connection Error", nullptr},
        {"http://127.0.0.1:" + std::to_string(refused.port()) + "/", "Connection Error", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto o = fetch(c.url, c.client);
        EXPECT_EQ(failure_message_of(o), c.message);
        // For every case, including /hop whose time-out hit the second hop, the outcome reports
        // the URL as first requested.
        EXPECT_EQ(outcome_url(o), c.url);
    }
}

TEST_F(FetchTest, OversizedPageIsAuditedOnItsFirst32MiB) {
    TestServer& s = make_server();
    std::string big = "<html><body><!--";
    // The body runs 1 MiB past kMaxPageBodyBytes inside one comment, so the closing tags lie
    // beyond the limit.
    big.append(kMaxPageBodyBytes + (1u << 20), 'a');
    big += "--></body></html>";
    s.on("/big", Reply::html(std::move(big)));
    // 32 MiB can take longer than the crawl's 12 seconds on a loaded machine
    // (or under the sanitizers); the bound, not the time-out, is checked.
    const HttpClient patient = build_client(120000);
    const auto o = fetch(s.url("/big"), &patient);
    // The page is still an HtmlPage, and its size is exactly the limit and not the full body.
    EXPECT_EQ(as<outcome::HtmlPage>(o).size, kMaxPageBodyBytes);
}

TEST_F(FetchTest, HttpsSitesWithHostNames) {
    TestServer& s = make_server(TestServer::Tls::Trusted);
    // on_host routes by Host name on one trusted server; the www name redirects to an absolute URL
    // on the bare name.
    s.on_host("www.a.localhost", "/", Reply::redirect(301, s.url("/home", "a.localhost")));
    s.on_host("a.localhost", "/home", Reply::html("<title>A</title>"));
    const auto o = fetch(s.url("/", "www.a.localhost"));
    const auto& html = as<outcome::HtmlPage>(o);
    EXPECT_EQ(html.final_url.str(), s.url("/home", "a.localhost"));
    EXPECT_EQ(html.extract.title, "A");
}

TEST_F(FetchTest, AFetchThatLosesItsRequestStillReportsItsUrl) {
    // A client whose runtime is gone refuses the request; the fetch must
    // still end with an outcome for its URL.
    auto other = Runtime::create(1);
    ASSERT_TRUE(other.ok());
    auto orphan = HttpClient::build(*other.value(), HttpClientOptions{});
    ASSERT_TRUE(orphan.ok());
    // The runtime is destroyed while the client built on it is kept.
    other.value().reset();
    const auto o = fetch("http://127.0.0.1:9/x", &orphan.value());
    const auto& f = as<outcome::Failure>(o);
    EXPECT_EQ(f.message, "Request Failed");
    // The URL comes back unchanged even though no request was sent for it.
    EXPECT_EQ(f.url, "http://127.0.0.1:9/x");
}

}  // namespace
}  // namespace crawler
