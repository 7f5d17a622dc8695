// The crawl's own thread: one detached thread per scan that builds the
// crawl runtime, runs the crawl to its end and shuts the runtime down. Every
// way out of it leaves a final event behind: a scan never hangs without one.

#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "crawler/crawl.h"
#include "crawler/runtime.h"

namespace crawler {

namespace {

void crawl_thread_body(const CrawlJob& job) {
    try {
        auto runtime = Runtime::create();
        if (!runtime) {
            return send_crawl_error(job.events, job.repaint, "Failed to start async runtime: " + runtime.error());
        }
        run_crawl(*runtime.value(), job);
        // The runtime shuts down here: fetches still held are dropped.
    } catch (const std::exception& e) {
        send_crawl_error(job.events, job.repaint, std::string("Crawl failed: ") + e.what());
    } catch (...) {
        send_crawl_error(job.events, job.repaint, "Crawl failed: unexpected error");
    }
}

}  // namespace

void start_crawl_thread(CrawlJob job) {
    // Kept for the report should the thread not start: the thread's own
    // copies are gone with the failed start.
    const EventSender error_events = job.events;
    const RepaintHandle error_repaint = job.repaint;
    try {
        std::thread worker([job = std::move(job)] { crawl_thread_body(job); });
        worker.detach();
    } catch (const std::exception& e) {
        send_crawl_error(error_events, error_repaint, std::string("Failed to start crawl thread: ") + e.what());
    } catch (...) {
        send_crawl_error(error_events, error_repaint, "Failed to start crawl thread");
    }
}

}  // namespace crawler
