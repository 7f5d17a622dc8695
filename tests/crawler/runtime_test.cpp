// Join sets and abort on the crawl runtime.

#include "crawler/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "crawler/http_client.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using namespace std::chrono_literals;
using testsupport::Reply;
using testsupport::TestServer;

std::unique_ptr<Runtime> make_runtime(std::size_t workers = 0) {
    auto rt = Runtime::create(workers);
    EXPECT_TRUE(rt.ok()) << rt.error();
    return std::move(rt).value();
}

TEST(RuntimeTest, SizesThePoolToTheProcessors) {
    auto rt = make_runtime();
    EXPECT_EQ(rt->worker_count(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(RuntimeTest, TasksWithoutAResultAreJoinedAsSuch) {
    auto rt = make_runtime();
    JoinSet<int> set(*rt);
    set.spawn([](Promise<int> p) { p.set_value(7); });
    set.spawn([](Promise<int>) { throw std::runtime_error("inside a task"); });
    set.spawn([](Promise<int>) {});  // promise dropped
    int values = 0, empty = 0;
    while (auto joined = set.join_next()) {
        if (joined->has_value()) {
            EXPECT_EQ(**joined, 7);
            ++values;
        } else {
            ++empty;
        }
    }
    EXPECT_EQ(values, 1);
    EXPECT_EQ(empty, 2);
    EXPECT_FALSE(set.join_next().has_value());
}

TEST(RuntimeTest, AbortStopsTransfersAndDropsLateResults) {
    testsupport::clear_proxy_environment();
    TestServer server;
    Reply slow = Reply::html("late");
    slow.delay = 30s;
    server.on("/slow", slow);
    server.on("/fast", Reply::html("fast"));

    auto rt = make_runtime();
    auto client = HttpClient::build(*rt, HttpClientOptions{});
    ASSERT_TRUE(client.ok());
    std::atomic<int> callbacks{0};
    JoinSet<std::string> set(*rt);
    for (int i = 0; i < 4; ++i) {
        set.spawn([&, c = client.value(), url = server.url("/slow")](Promise<std::string> p) {
            c.get(url, BodyRule::none(), p.scope(), [&callbacks, p](HttpResult) {
                ++callbacks;
                p.set_value("slow");
            });
        });
    }
    while (server.request_count() < 4) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(set.len(), 4u);
    set.abort_all();
    EXPECT_EQ(set.len(), 0u);
    EXPECT_FALSE(set.join_next().has_value());

    // The set goes on working after an abort.
    set.spawn([c = client.value(), url = server.url("/fast")](Promise<std::string> p) {
        c.get(url, BodyRule::if_success(100), p.scope(),
              [p](HttpResult r) { p.set_value(r.ok() ? r.response().body.value_or("") : "error"); });
    });
    auto joined = set.join_next();
    ASSERT_TRUE(joined && joined->has_value());
    EXPECT_EQ(**joined, "fast");
    EXPECT_EQ(callbacks.load(), 0);
}

TEST(RuntimeTest, StoppingTheRuntimeDropsWorkInFlight) {
    testsupport::clear_proxy_environment();
    TestServer server;
    Reply slow = Reply::html("late");
    slow.delay = 30s;
    server.on("/slow", slow);
    std::atomic<int> callbacks{0};
    auto set_holder = std::make_unique<JoinSet<int>>(RuntimeHandle());
    {
        auto rt = make_runtime();
        auto client = HttpClient::build(*rt, HttpClientOptions{});
        ASSERT_TRUE(client.ok());
        client.value().get(server.url("/slow"), BodyRule::none(), nullptr, [&](HttpResult) { ++callbacks; });
        while (server.request_count() < 1) std::this_thread::sleep_for(1ms);
        // A client that outlives its runtime refuses work.
        auto blocking = client.value();
        rt.reset();
        auto r = blocking.get_blocking(server.url("/slow"), BodyRule::none());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, HttpErrorKind::Other);
    }
    EXPECT_EQ(callbacks.load(), 0);
    // A set whose runtime is gone joins its tasks as "no result".
    set_holder->spawn([](Promise<int> p) { p.set_value(1); });
    auto joined = set_holder->join_next();
    ASSERT_TRUE(joined.has_value());
    EXPECT_FALSE(joined->has_value());
}

}  // namespace
}  // namespace crawler
