// The crawl's own thread: one detached thread per scan that builds the
// crawl runtime, runs the crawl to its end and shuts the runtime down. Every
// way out of it leaves a final event behind: a scan never hangs without one.

#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "crawler/channel.h"
#include "crawler/crawl.h"
#include "crawler/runtime.h"

namespace crawler {

namespace {

void crawl_thread_body(const std::string& start_url, std::uint64_t max_pages, bool check_external_links,
                       const CrawlConfig& config, const StopFlag& stop_flag, const EventSender& events,
                       const RepaintHandle& ctx) {
    try {
        auto runtime = Runtime::create();
        if (!runtime) return send_crawl_error(events, ctx, "Failed to start async runtime: " + runtime.error());
        run_crawl(*runtime.value(), start_url, max_pages, check_external_links, config, stop_flag, events, ctx);
        // The runtime shuts down here: fetches still held are dropped.
    } catch (const std::exception& e) {
        send_crawl_error(events, ctx, std::string("Crawl failed: ") + e.what());
    } catch (...) {
        send_crawl_error(events, ctx, "Crawl failed: unexpected error");
    }
}

}  // namespace

void start_crawl_thread(std::string start_url, std::uint64_t max_pages, bool check_external_links,
                        CrawlConfig config, StopFlag stop_flag, EventSender events, RepaintHandle ctx) {
    // Kept for the report should the thread not start: the thread's own
    // copies are gone with the failed start.
    const EventSender error_events = events;
    const RepaintHandle error_ctx = ctx;
    try {
        std::thread worker([start_url = std::move(start_url), max_pages, check_external_links,
                            config = std::move(config), stop_flag = std::move(stop_flag), events = std::move(events),
                            ctx = std::move(ctx)] {
            crawl_thread_body(start_url, max_pages, check_external_links, config, stop_flag, events, ctx);
        });
        worker.detach();
    } catch (const std::exception& e) {
        send_crawl_error(error_events, error_ctx, std::string("Failed to start crawl thread: ") + e.what());
    } catch (...) {
        send_crawl_error(error_events, error_ctx, "Failed to start crawl thread");
    }
}

}  // namespace crawler
