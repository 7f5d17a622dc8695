// Fetch throughput of the crawl runtime against a local test server, with 8
// fetches in flight as the crawl keeps them, next to the ceiling: the same
// server's requests per second under 8 plain keep-alive clients that do no
// work of their own, measured in the same run.
//
//   build/bench/fetch_bench --benchmark_min_time=2

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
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

// The ceiling: 8 threads, each with one keep-alive connection, requesting
// the same pages as fast as the server answers them.
void BM_ServerCeiling(benchmark::State& state) {
    testsupport::clear_proxy_environment();
    Site site(tls_of(state));
    const std::string ca_path = std::string(ORVANE_SOURCE_DIR) + "/tests/data/tls/ca.pem";
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int t = 0; t < kInFlight; ++t) {
        auto c = std::make_unique<httplib::Client>(site.server.url(""));
        c->set_keep_alive(true);
        c->set_ca_cert_path(ca_path.c_str());
        clients.push_back(std::move(c));
    }
    std::size_t failures = 0;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::atomic<std::size_t> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kInFlight; ++t) {
            threads.emplace_back([&, t] {
                for (int i; (i = next++) < kBatch;) {
                    auto r = clients[t]->Get("/p/" + std::to_string(i % kPages));
                    if (!r || r->status != 200 || r->body.empty()) ++failed;
                }
            });
        }
        for (auto& th : threads) th.join();
        failures += failed;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["failures"] = static_cast<double>(failures);
    clients.clear();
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

BENCHMARK(BM_ServerCeiling)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchThroughput)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
