// Fetch throughput of the crawl runtime against a local test server, with 8
// fetches in flight as the crawl keeps them, next to the ceiling: the same
// server's requests per second under a bare libcurl client with 8 transfers
// in flight that does no work of its own, measured in the same run. A third
// figure runs the same requests through the runtime without the page
// extraction, to tell the runtime's own cost from the extraction's.
//
//   build/bench/fetch_bench --benchmark_min_time=2

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "crawler/fetch.h"
#include "crawler/url.h"
#include "support/test_server.h"

namespace {

using namespace crawler;
using testsupport::Reply;
using testsupport::TestServer;

constexpr int kInFlight = 8;
constexpr int kBatch = 400;  // fetches per benchmark iteration
constexpr int kPages = 64;   // distinct page URLs served

// A page of the size and shape of a typical content page (about 20 KB).
std::string sample_page(int i) {
    std::string p = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">";
    p += "<title>Sample page " + std::to_string(i) + " of the benchmark site</title>";
    p += "<meta name=\"description\" content=\"A page used to measure how fast pages are fetched.\">";
    p += "<meta name=\"viewport\" content=\"width=device-width\"><link rel=\"canonical\" href=\"/p/" +
         std::to_string(i) + "\">";
    p += "<meta property=\"og:title\" content=\"Sample\"><script src=\"/app.js\"></script></head><body>";
    p += "<header><nav>";
    for (int l = 0; l < 40; ++l) p += "<a href=\"/p/" + std::to_string((i + l) % kPages) + "\">Link " + std::to_string(l) + "</a> ";
    p += "</nav></header><main><h1>Heading</h1>";
    for (int s = 0; s < 30; ++s) {
        p += "<h2>Section " + std::to_string(s) + "</h2><p>";
        for (int w = 0; w < 60; ++w) p += "word" + std::to_string(w) + " ";
        p += "<img src=\"/img/" + std::to_string(s) + ".jpg\" alt=\"picture\" width=\"10\" height=\"10\"></p>";
    }
    p += "</main></body></html>";
    return p;
}

struct Site {
    explicit Site(TestServer::Tls tls) : server(tls, 32, std::chrono::seconds(30)) {
        for (int i = 0; i < kPages; ++i) {
            // Sent uncompressed: the server's compression would otherwise be
            // the bottleneck of both measurements and hide the client's cost.
            Reply r = Reply::html(sample_page(i));
            r.encoded = true;
            server.on("/p/" + std::to_string(i), r);
        }
    }
    TestServer server;
};

TestServer::Tls tls_of(const benchmark::State& state) {
    return state.range(0) ? TestServer::Tls::Trusted : TestServer::Tls::None;
}

// The ceiling: the same server driven by a bare libcurl multi handle on the
// calling thread, 8 transfers in flight over kept-alive connections, bodies
// thrown away: no worker pool, no header parsing, no extraction. (Eight
// blocking client threads are no good here: on a shared machine they and the
// server's threads oversubscribe the cores and the figure collapses.)
void BM_ServerCeiling(benchmark::State& state) {
    testsupport::clear_proxy_environment();
    Site site(tls_of(state));
    const std::string ca_path = std::string(ORVANE_SOURCE_DIR) + "/tests/data/tls/ca.pem";
    auto discard = +[](char*, size_t size, size_t n, void*) -> size_t { return size * n; };
    std::vector<std::string> urls;
    for (int i = 0; i < kPages; ++i) urls.push_back(site.server.url("/p/" + std::to_string(i)));
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles;
    for (int t = 0; t < kInFlight; ++t) {
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(h, CURLOPT_CAINFO, ca_path.c_str());
        handles.push_back(h);
    }
    std::size_t failures = 0;
    for (auto _ : state) {
        int started = 0, done = 0;
        auto start = [&](CURL* h) {
            curl_easy_setopt(h, CURLOPT_URL, urls[started++ % kPages].c_str());
            curl_multi_add_handle(multi, h);
        };
        for (CURL* h : handles) start(h);
        while (done < kBatch) {
            int running = 0, queued = 0;
            curl_multi_perform(multi, &running);
            while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
                if (m->msg != CURLMSG_DONE) continue;
                CURL* h = m->easy_handle;
                long status = 0;
                curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
                if (m->data.result != CURLE_OK || status != 200) ++failures;
                ++done;
                curl_multi_remove_handle(multi, h);
                if (started < kBatch) start(h);
            }
            if (done < kBatch) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    for (CURL* h : handles) curl_easy_cleanup(h);
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["failures"] = static_cast<double>(failures);
}

// The crawl runtime: fetch_single tasks in a join set, refilled to 8 in
// flight as each one is joined, with extraction on the worker pool.
void BM_FetchThroughput(benchmark::State& state) {
    testsupport::clear_proxy_environment();
    Site site(tls_of(state));
    std::vector<Url> urls;
    for (int i = 0; i < kPages; ++i) urls.push_back(Url::parse(site.server.url("/p/" + std::to_string(i))).value());
    std::size_t failures = 0, bytes = 0;
    {
        auto runtime = Runtime::create().value();
        HttpClientOptions o = page_client_options(UserAgentPreset::ChromeDesktop);
        o.extra_ca_pem = TestServer::ca_pem();
        const HttpClient client = HttpClient::build(*runtime, o).value();
        JoinSet<FetchOutcome> set(*runtime);
        for (auto _ : state) {
            int started = 0, done = 0;
            while (done < kBatch) {
                while (started < kBatch && set.len() < static_cast<std::size_t>(kInFlight)) {
                    spawn_fetch(set, urls[started % kPages], "(Start URL)", client);
                    ++started;
                }
                auto joined = set.join_next();
                ++done;
                const auto* page = joined && joined->has_value() ? std::get_if<outcome::HtmlPage>(&**joined) : nullptr;
                if (!page) {
                    ++failures;
                } else {
                    bytes += page->size;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["failures"] = static_cast<double>(failures);
}

// The runtime without the page extraction: GETs through the page client
// with the body read and decoded, 8 in flight in a join set.
void BM_RuntimeRequests(benchmark::State& state) {
    testsupport::clear_proxy_environment();
    Site site(tls_of(state));
    std::vector<std::string> urls;
    for (int i = 0; i < kPages; ++i) urls.push_back(site.server.url("/p/" + std::to_string(i)));
    std::size_t failures = 0;
    {
        auto runtime = Runtime::create().value();
        HttpClientOptions o = page_client_options(UserAgentPreset::ChromeDesktop);
        o.extra_ca_pem = TestServer::ca_pem();
        const HttpClient client = HttpClient::build(*runtime, o).value();
        JoinSet<std::size_t> set(*runtime);
        for (auto _ : state) {
            int started = 0, done = 0;
            while (done < kBatch) {
                while (started < kBatch && set.len() < static_cast<std::size_t>(kInFlight)) {
                    set.spawn([&client, url = urls[started % kPages]](Promise<std::size_t> p) {
                        client.get(url, BodyRule::if_success(kMaxPageBodyBytes), p.scope(), [p](HttpResult r) {
                            p.set_value(r.ok() && r.response().body ? r.response().body->size() : 0);
                        });
                    });
                    ++started;
                }
                auto joined = set.join_next();
                ++done;
                if (!joined || !joined->has_value() || **joined == 0) ++failures;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["failures"] = static_cast<double>(failures);
}

BENCHMARK(BM_ServerCeiling)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RuntimeRequests)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchThroughput)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
