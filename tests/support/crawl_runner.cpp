/*
 * Runs a crawl on its own thread and records its events for tests. Events go from the crawl thread
 * through the channel into the receiver kept in Shared. Each repaint request drains them into the
 * log under the mutex, appends a repaint marker, runs the test's hook and wakes the waiting test
 * thread. run_crawl meanwhile polls every 10 ms, draining as well, until the crawl thread's handle
 * has expired; it then checks that a final event arrived. The helpers build the one-line event
 * descriptions and the HTML and sitemap fixtures that tests serve.
 */
#include "support/crawl_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>

#include "crawler/crawl.h"

namespace testsupport {

namespace {

using namespace std::chrono_literals;
namespace ev = crawler::event;

// Owned through shared_ptr by both the test thread and the repaint handle, so it lives as long as
// either needs it. mu guards receiver, log and ended.
struct Shared {
    std::mutex mu;
    std::condition_variable cv;
    crawler::EventReceiver receiver;
    CrawlLog log;
    bool ended = false;
    crawler::StopFlag stop;
    CrawlHook hook;

    // The caller must hold mu. Moves every waiting event into the log in arrival order, and marks
    // the run ended when a Finished or Error event appears.
    void drain_locked() {
        for (crawler::CrawlEvent& e : receiver.try_drain()) {
            if (std::holds_alternative<ev::Finished>(e) || std::holds_alternative<ev::Error>(e)) ended = true;
            log.entries.emplace_back(std::move(e));
        }
    }
};

}  // namespace

// One line per event, holding the fields tests compare. A kind not listed below writes nothing.
std::string describe(const crawler::CrawlEvent& e) {
    std::ostringstream s;
    std::visit(
        [&s](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ev::Robots>) {
                s << "Robots found=" << v.robots.found;
            } else if constexpr (std::is_same_v<T, ev::LiveSitemapUrls>) {
                s << "LiveSitemapUrls " << v.urls.size();
            } else if constexpr (std::is_same_v<T, ev::Progress>) {
                // An empty current URL prints as "-", so the line keeps the same number of fields.
                s << "Progress " << (v.current_url.empty() ? "-" : v.current_url) << " done=" << v.pages_done
                  << " pending=" << v.pending << " ok=" << v.ok_count << " redirects=" << v.redirect_count
                  << " errors=" << v.error_count;
            } else if constexpr (std::is_same_v<T, ev::Page>) {
                s << "Page " << v.page.url;
            } else if constexpr (std::is_same_v<T, ev::BrokenLink>) {
                s << "BrokenLink " << v.link.url << " [" << v.link.status << "] on " << v.link.found_on;
            } else if constexpr (std::is_same_v<T, ev::Redirect>) {
                s << "Redirect " << v.redirect.requested << " -> " << v.redirect.final_url << " [" << v.redirect.chain
                  << "] hops=" << v.redirect.hops << (v.redirect.is_loop ? " loop" : "") << " on "
                  << v.redirect.found_on;
            } else if constexpr (std::is_same_v<T, ev::InlinkCounts>) {
                s << "InlinkCounts " << v.counts.size();
            } else if constexpr (std::is_same_v<T, ev::WordPressInfo>) {
                s << "WordPressInfo wp=" << v.signals.is_wordpress;
            } else if constexpr (std::is_same_v<T, ev::Finished>) {
                s << "Finished done=" << v.pages_done << (v.stopped ? " stopped" : "");
            } else if constexpr (std::is_same_v<T, ev::Error>) {
                s << "Error " << v.message;
            }
        },
        e);
    return s.str();
}

std::string link_page(const std::string& title, const std::vector<std::string>& links, const std::string& extra_head) {
    // Title, links and extra head are inserted unescaped, so tests can pass raw markup through.
    std::string html = "<!doctype html><html><head><title>" + title + "</title>" + extra_head + "</head><body>";
    for (const std::string& link : links) html += "<a href=\"" + link + "\">link</a>\n";
    html += "</body></html>";
    return html;
}

std::string sitemap_doc(const std::vector<std::string>& locs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    // Locs are inserted unescaped.
    for (const std::string& loc : locs) xml += "  <url><loc>" + loc + "</loc></url>\n";
    xml += "</urlset>\n";
    return xml;
}

std::vector<crawler::CrawledPage> CrawlLog::pages() const {
    std::vector<crawler::CrawledPage> out;
    // all<T> returns copies, so moving out of them leaves the log itself untouched.
    for (auto& p : all<ev::Page>()) out.push_back(std::move(p.page));
    return out;
}

std::vector<crawler::BrokenLink> CrawlLog::broken() const {
    std::vector<crawler::BrokenLink> out;
    for (auto& b : all<ev::BrokenLink>()) out.push_back(std::move(b.link));
    return out;
}

std::vector<crawler::RedirectLink> CrawlLog::redirects() const {
    std::vector<crawler::RedirectLink> out;
    for (auto& r : all<ev::Redirect>()) out.push_back(std::move(r.redirect));
    return out;
}

std::vector<std::string> CrawlLog::page_urls() const {
    std::vector<std::string> out;
    for (const auto& p : pages()) out.push_back(p.url);
    // Sorting lets tests compare the set of crawled URLs whatever order the crawl visited them in.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> CrawlLog::lines() const {
    std::vector<std::string> out;
    // An empty entry stands for a repaint request.
    for (const auto& e : entries) out.push_back(e ? describe(*e) : "Repaint");
    return out;
}

CrawlLog run_crawl(CrawlRequest request) {
    // The sender goes into the crawl job. The receiver stays in Shared, so both threads can drain
    // it under mu.
    auto [sender, receiver] = crawler::make_event_channel();
    auto shared = std::make_shared<Shared>();
    shared->receiver = std::move(receiver);
    shared->stop = crawler::make_stop_flag();
    shared->hook = std::move(request.after_repaint);
    // The flag is set before the thread starts, so the crawl sees the stop at its very first
    // check.
    if (request.stop_before_start) shared->stop->store(true);

    // Held only by the crawl thread's repaint handle: it expires when the
    // thread has ended, after its runtime is gone.
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> thread_alive = alive;

    // Runs on the crawl thread. It drains first, so events sent before this repaint land ahead of
    // its marker. The hook runs under the lock; the notify and the extra work come after the lock
    // is released.
    crawler::RepaintHandle repaint = [shared, alive = std::move(alive), extra = std::move(request.repaint_extra)] {
        {
            std::lock_guard<std::mutex> lock(shared->mu);
            shared->drain_locked();
            shared->log.entries.emplace_back(std::nullopt);
            if (shared->hook) {
                // close_channel captures by reference, so it is valid only during this hook call.
                CrawlControl control{shared->log, shared->stop, [&] { shared->receiver.close(); }};
                shared->hook(control);
            }
        }
        shared->cv.notify_all();
        if (extra) extra();
    };
    crawler::start_crawl_thread(crawler::CrawlJob{request.url, request.max_pages, request.external, request.config,
                                                  shared->stop, std::move(sender), std::move(repaint)});

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::unique_lock<std::mutex> lock(shared->mu);
    for (;;) {
        // Expiry is read before draining. That way, events sent just before the thread ended are
        // still drained in this pass before the loop stops.
        const bool thread_done = thread_alive.expired();
        shared->drain_locked();
        if (thread_done) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the crawl did not end within a minute";
            break;
        }
        // Waits for a repaint or 10 ms, whichever comes first. The timeout catches events sent
        // without a repaint, and the thread's end.
        shared->cv.wait_for(lock, 10ms);
    }
    // An invalid receiver means a hook closed the channel.
    if (!shared->ended && !shared->receiver.valid()) {
        // The channel was closed on purpose: no final event can arrive.
    } else if (!shared->ended) {
        ADD_FAILURE() << "the crawl thread ended without a final event";
    }
    // Returns a copy, because Shared may still be held by the repaint handle.
    return shared->log;
}

}  // namespace testsupport
