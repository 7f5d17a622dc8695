#pragma once
// One whole crawl: start URL, clients, robots.txt and the live sitemaps,
// then the breadth-first loop with at most 8 fetches in flight (2 with a
// politeness delay), the one-time seeding from the sitemaps when the queue
// runs dry, and the end phase (external checks, WordPress probes, final
// events). Everything it learns leaves through `events`.

#include <cstdint>
#include <string>

#include "crawler/channel.h"
#include "crawler/records.h"
#include "crawler/runtime.h"

namespace crawler {

// Fetches in flight at most, without and with a politeness delay.
inline constexpr std::size_t kMaxInFlight = 8;
inline constexpr std::size_t kMaxInFlightWithDelay = 2;
// Links to other sites collected per crawl.
inline constexpr std::size_t kMaxExternalLinks = 150;

// One crawl: what to crawl and where to report. max_pages of UINT64_MAX
// means unlimited.
struct CrawlJob {
    std::string start_url;
    std::uint64_t max_pages = UINT64_MAX;
    bool check_external_links = false;
    CrawlConfig config;
    StopFlag stop_flag;
    EventSender events;
    RepaintHandle repaint;
};

// Starts one detached crawl thread that runs the job with its own runtime,
// and returns at once. Every way out of the thread, a failed start
// included, leaves a final event behind.
void start_crawl_thread(CrawlJob job);

// Runs the crawl on the runtime's I/O thread (Runtime::run; the calling
// thread waits), its extractions on the runtime's workers, until the final
// events are sent. A start that fails sends `Error` alone; a fault
// inside the crawl sends `Error` too. Never throws. The crawl ends early
// when the stop flag is set or the receiving end of `events` is closed.
void run_crawl(const Runtime& runtime, const CrawlJob& job);

// Sends `Error` with the message, then asks for a repaint (a repaint handle
// that fails is ignored): how a crawl that cannot go on ends.
void send_crawl_error(const EventSender& events, const RepaintHandle& repaint, std::string message);

}  // namespace crawler
