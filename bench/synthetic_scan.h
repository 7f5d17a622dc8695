#pragma once
// A synthetic crawl for the intake and frame benchmarks: page i of a site
// with realistic records (20 internal links, 10 images, 4 hreflang entries,
// titles and descriptions with duplicate groups), and the events a crawl
// sends for it. A fixed seed makes every run the same.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crawler/records.h"

namespace bench_scan {

inline constexpr const char* kStartUrl = "https://www.example-shop.com/";

inline std::string page_url(std::size_t i) {
    return "https://www.example-shop.com/blog/section-" + std::to_string(i % 97) + "/guide-to-item-" +
           std::to_string(i) + (i % 3 == 0 ? "/" : "");
}

inline crawler::CrawledPage make_page(std::size_t i, std::mt19937_64& rng) {
    auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
    crawler::CrawledPage p;
    p.url = i == 0 ? kStartUrl : page_url(i);
    const std::string n = std::to_string(i);
    p.title = chance(10) ? "Shared title of a popular group " + std::to_string(rng() % 500)
                         : "Guide to item " + n + ": everything you need to know | Example Shop";
    p.meta_description = chance(10) ? "A shared description of group " + std::to_string(rng() % 400)
                                    : "Learn everything about item " + n +
                                          " in our detailed guide: sizes, materials, care and the best "
                                          "deals of the season, compared by our experts.";
    p.og_title = "Guide to item " + n;
    p.og_description = "Everything about item " + n + ".";
    p.og_image = "https://www.example-shop.com/wp-content/uploads/2024/03/item-" + n + "-hero.jpg";
    p.twitter_card = "summary_large_image";
    p.schema_types = {"Article", "BreadcrumbList"};
    for (const char* lang : {"en", "de", "fr-FR", "x-default"}) {
        p.hreflang.emplace_back(lang, page_url(i) + "?lang=" + lang);
    }
    for (int k = 0; k < 10; ++k) {
        const char* ext = k % 3 == 0 ? ".webp" : (k % 3 == 1 ? ".jpg" : ".png");
        p.images.push_back({"https://www.example-shop.com/wp-content/uploads/2024/03/item-" + n + "-" +
                                std::to_string(k) + "-800x600" + ext,
                            k % 4 == 0 ? "" : "Photo " + std::to_string(k) + " of item " + n, k % 5 != 0});
    }
    p.canonical = p.url;
    p.response_ms = 80 + rng() % 900;
    p.size = 30'000 + rng() % 90'000;
    p.h1_count = 1;
    p.word_count = 300 + rng() % 1500;
    p.content_hash = chance(3) ? 1 + rng() % 1000 : rng() | 1;
    p.internal_links = 20;
    p.inlinks = rng() % 40;
    p.depth = 1 + rng() % 5;
    p.status = chance(97) ? 200 : 404;
    p.noindex = chance(3);
    p.has_viewport = true;
    p.hsts = chance(80);
    p.x_content_type_options = chance(70);
    return p;
}

// The events of page i's fetch: the progress at its start, the page (or now
// and then a broken link or a redirect), and the progress that closes it.
inline void append_fetch_events(std::size_t i, std::mt19937_64& rng, std::vector<crawler::CrawlEvent>& out) {
    namespace ev = crawler::event;
    out.push_back(ev::Progress{page_url(i), i, 200, i, i / 50, i / 40});
    out.push_back(ev::Page{make_page(i, rng)});
    if (i % 40 == 7) {
        out.push_back(ev::BrokenLink{{page_url(i) + "missing", "HTTP 404", page_url(i)}});
    }
    if (i % 50 == 3) {
        out.push_back(ev::Redirect{{page_url(i) + "old", page_url(i), page_url(i), "301", 1, false}});
    }
    out.push_back(ev::Progress{"", i + 1, 200, i + 1, i / 50, i / 40});
}

}  // namespace bench_scan

#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "app/app_state.h"

namespace bench_scan {

// Plays the crawl of a synthetic site into an application state, through
// the state's own scan start and channel, as a scan of at most max_pages
// pages; the caller runs the intake.
class ScanReplay {
public:
    explicit ScanReplay(app::CrawlmereApp& app, std::uint64_t max_pages = app::kUnlimitedPages)
        : app_(app) {
        // No data folder: the benchmark never writes the recent-URL file.
        ::unsetenv("LOCALAPPDATA");
        ::unsetenv("HOME");
        app_.crawl_starter = [this](crawler::CrawlJob job) { sender_ = std::move(job.events); };
        app_.url_input = kStartUrl;
        app_.max_pages = max_pages;
        app_.start_scan(ctx_);
    }

    // Queues the events of the next `pages` fetches.
    void send_pages(std::size_t pages) {
        std::vector<crawler::CrawlEvent> events;
        for (std::size_t k = 0; k < pages; ++k) append_fetch_events(next_++, rng_, events);
        for (auto& e : events) sender_->send(std::move(e));
    }
    // The crawl's end: the inlink counts of every page, then Finished.
    void send_inlinks() {
        crawler::event::InlinkCounts counts;
        for (std::size_t i = 0; i < next_; ++i) counts.counts.emplace(i == 0 ? kStartUrl : page_url(i), i % 7);
        sender_->send(std::move(counts));
    }
    void send_finished() {
        sender_->send(crawler::event::WordPressInfo{});
        sender_->send(crawler::event::Finished{next_, false});
    }
    std::size_t pages_sent() const { return next_; }

private:
    app::CrawlmereApp& app_;
    app::GuiContext ctx_;
    std::optional<crawler::EventSender> sender_;
    std::mt19937_64 rng_{0x5ca9};
    std::size_t next_ = 0;
};

}  // namespace bench_scan
