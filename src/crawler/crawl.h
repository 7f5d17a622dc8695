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

// Runs the crawl on the calling thread, its fetches on `runtime`, until the
// final events are sent. A start that fails sends `Error` alone; a fault
// inside the crawl sends `Error` too. Never throws. The crawl ends early
// when the stop flag is set or the receiving end of `events` is closed.
void run_crawl(const Runtime& runtime, const std::string& start_url, std::uint64_t max_pages,
               bool check_external_links, const CrawlConfig& config, const StopFlag& stop_flag,
               const EventSender& events, const RepaintHandle& ctx);

// Sends `Error` with the message, then asks for a repaint (a repaint handle
// that fails is ignored): how a crawl that cannot go on ends.
void send_crawl_error(const EventSender& events, const RepaintHandle& ctx, std::string message);

}  // namespace crawler
