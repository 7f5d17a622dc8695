// Join sets and abort on the crawl runtime.

#include "crawler/runtime.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "crawler/http_client.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using namespace std::chrono_literals;
using testsupport::Reply;
using testsupport::TestServer;

// Creates a runtime with the given worker count, where 0 lets it choose; a failed create reports
// its error text.
std::unique_ptr<Runtime> make_runtime(std::size_t workers = 0) {
    auto rt = Runtime::create(workers);
    EXPECT_TRUE(rt.ok()) << rt.error();
    return std::move(rt).value();
}

// The CPUs this thread may run on, not the machine's: taskset and
// containers narrow the mask.
TEST(RuntimeTest, SizesThePoolToTheCpusItMayRunOn) {
    // First checks the default pool size against the thread's affinity mask, then pins the thread
    // to one allowed CPU and expects a single worker. The full mask is restored before the EXPECT
    // so that later tests do not run pinned.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(make_runtime()->worker_count(), static_cast<std::size_t>(CPU_COUNT(&all)));

    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the lowest CPU in the current mask; the break keeps the new set to exactly one CPU.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t pinned = make_runtime()->worker_count();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(pinned, 1u);
}

// Inside Runtime::run the body is on the I/O thread: waiting for a join set
// or sleeping drives the transfers there, and what the body throws comes
// out of run.
TEST(RuntimeTest, RunDrivesTransfersWhileTheBodyWaits) {
    testsupport::clear_proxy_environment();
    TestServer server;
    server.on("/a", Reply::html("a"));
    server.on("/b", Reply::html("b"));
    std::string joined, slept;  // outlive the runtime: its callbacks write them
    auto rt = make_runtime();
    auto client = HttpClient::build(*rt, HttpClientOptions{});
    ASSERT_TRUE(client.ok());
    const HttpClient c = client.value();

    bool on_io = false;
    // The body runs on the I/O thread, and on_io records the thread check made from inside it.
    rt->run([&] {
        on_io = RuntimeHandle(*rt).on_io_thread();
        JoinSet<std::string> set(*rt);
        set.start([&](Promise<std::string> p) {
            c.get_direct(server.url("/a"), BodyRule::if_success(100), p.scope(), [p](HttpResult r) {
                p.set_value(r.ok() && r.response().body ? *r.response().body : "error");
            });
        });
        // join_next returns an outer optional that is empty when no tasks remain and an inner one
        // that is empty when a task gave no result, hence the double check and **r.
        if (auto r = set.join_next(); r && *r) joined = **r;

        // Nobody else moves the transfer on: it finishes during the sleep.
        c.get_direct(server.url("/b"), BodyRule::if_success(100), nullptr, [&slept](HttpResult r) {
            slept = r.ok() && r.response().body ? *r.response().body : "error";
        });
        // Up to 100 sleeps of 100 ms, about ten seconds in all, ending as soon as the callback
        // fills slept.
        for (int i = 0; i < 100 && slept.empty(); ++i) rt->sleep_for(100ms);
    });
    EXPECT_TRUE(on_io);
    EXPECT_EQ(joined, "a");
    EXPECT_EQ(slept, "b");
    EXPECT_THROW(rt->run([] { throw std::runtime_error("inside"); }), std::runtime_error);
}

// Three tasks: one sets 7, one throws and one drops its promise. The throw and the drop both join
// as an empty inner optional. The loop stops when the outer optional is empty, and a drained set
// keeps returning empty.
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

// Four transfers are held open by a 30 s server delay. The loop waits until the server has seen
// all four, so abort_all acts on transfers already in flight.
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
    // abort_all empties the set at once. None of the four callbacks ever runs, which the final
    // check confirms after a later task has been joined.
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
    // The set is built from a default-constructed RuntimeHandle and outlives the runtime created
    // in the inner scope.
    auto set_holder = std::make_unique<JoinSet<int>>(RuntimeHandle());
    {
        auto rt = make_runtime();
        auto client = HttpClient::build(*rt, HttpClientOptions{});
        ASSERT_TRUE(client.ok());
        client.value().get(server.url("/slow"), BodyRule::none(), nullptr, [&](HttpResult) { ++callbacks; });
        while (server.request_count() < 1) std::this_thread::sleep_for(1ms);
        // A client that outlives its runtime refuses work.
        auto blocking = client.value();
        // Resetting rt while the slow request is still open drops that request; callbacks is still
        // 0 after the scope ends.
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
