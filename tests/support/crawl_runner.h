#pragma once
// Runs a whole crawl through crawler::start_crawl_thread and records what
// the GUI would see: every event and every repaint request, in order. The
// run returns once the crawl has sent its final event and its thread has
// ended (so its runtime and connections are gone before a test's servers).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "crawler/channel.h"
#include "crawler/records.h"

namespace testsupport {

// One entry of the log: an event, or none for a repaint request.
using CrawlEntry = std::optional<crawler::CrawlEvent>;

struct CrawlLog {
    std::vector<CrawlEntry> entries;

    // The events of one kind, in order.
    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& e : entries) {
            if (e) {
                if (const T* v = std::get_if<T>(&*e)) out.push_back(*v);
            }
        }
        return out;
    }
    template <class T>
    T only() const;

    std::vector<crawler::CrawledPage> pages() const;
    std::vector<crawler::BrokenLink> broken() const;
    std::vector<crawler::RedirectLink> redirects() const;
    // URLs of the Page events, sorted.
    std::vector<std::string> page_urls() const;
    // One short line per entry ("Repaint", "Progress http://x/ 0 1 0 0 0", ...),
    // for exact sequence checks.
    std::vector<std::string> lines() const;
};

// Called on the crawl thread right after each repaint request was logged,
// with the log so far; may set the stop flag or close the channel.
struct CrawlControl {
    const CrawlLog& log;
    const crawler::StopFlag& stop;
    std::function<void()> close_channel;
};
using CrawlHook = std::function<void(CrawlControl&)>;

struct CrawlRequest {
    std::string url;
    std::uint64_t max_pages = 100;
    bool external = false;
    crawler::CrawlConfig config;
    bool stop_before_start = false;
    CrawlHook after_repaint;
    // Replaces the repaint handle's own work (a failing GUI, say); the log
    // still records the request first.
    std::function<void()> repaint_extra;
};

// Runs the crawl to its end. A crawl that sends no final event within a
// minute fails the test (a hang guard, not a speed check).
CrawlLog run_crawl(CrawlRequest request);

// A small HTML page with a title and one anchor per link, in order; `extra`
// goes into the head.
std::string link_page(const std::string& title, const std::vector<std::string>& links,
                      const std::string& extra_head = "");

// A sitemap document listing the locs.
std::string sitemap_doc(const std::vector<std::string>& locs);

// The short line of one event.
std::string describe(const crawler::CrawlEvent& e);

template <class T>
T CrawlLog::only() const {
    std::vector<T> found = all<T>();
    if (found.size() != 1) {
        ADD_FAILURE() << "expected one event of this kind, got " << found.size();
        return T{};
    }
    return found.front();
}

}  // namespace testsupport
