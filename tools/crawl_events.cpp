// crawl_events: runs one crawl without the window and prints every crawl
// event as one JSON object per line, and {"event":"Repaint"} for each
// repaint request, in the order they happen.
//
//   crawl_events URL [--max-pages N|unlimited] [--delay MS] [--external]
//                    [--user-agent 0-3] [--exclude "p1, p2"] [--stop-after-pages N]
//
// Defaults are the window's: 100 pages, no delay, Chrome Desktop, the
// exclusions "?replytocom=, /wp-json/, ?s=", external links off. Exits 0
// after Finished or Error, 2 on bad arguments.

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scan.h"
#include "crawler/crawl.h"
#include "crawler/records.h"
#include "scan_options.h"

namespace {

using json = nlohmann::ordered_json;
namespace ev = crawler::event;

json optional_text(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

json robots_json(const crawler::RobotsAudit& r) {
    return {{"content", r.content},
            {"sitemaps", r.sitemaps},
            {"disallow_rules", r.disallow_rules},
            {"found", r.found},
            {"disallow_all", r.disallow_all},
            {"has_sitemap_directive", r.has_sitemap_directive},
            {"allow_rules", r.allow_rules}};
}

json page_json(const crawler::CrawledPage& p) {
    json hreflang = json::array();
    for (const auto& [lang, url] : p.hreflang) hreflang.push_back(json::array({lang, url}));
    json images = json::array();
    for (const auto& img : p.images) {
        images.push_back({{"src", img.src}, {"alt", img.alt}, {"has_dimensions", img.has_dimensions}});
    }
    return {{"url", p.url},
            {"title", p.title},
            {"meta_description", p.meta_description},
            {"og_title", p.og_title},
            {"og_description", p.og_description},
            {"og_image", p.og_image},
            {"twitter_card", p.twitter_card},
            {"mixed_content", p.mixed_content},
            {"schema_types", p.schema_types},
            {"schema_errors", p.schema_errors},
            {"hreflang", std::move(hreflang)},
            {"generic_anchors", p.generic_anchors},
            {"images", std::move(images)},
            {"canonical", optional_text(p.canonical)},
            {"response_ms", p.response_ms},
            {"size", p.size},
            {"h1_count", p.h1_count},
            {"word_count", p.word_count},
            {"content_hash", p.content_hash},
            {"internal_links", p.internal_links},
            {"inlinks", p.inlinks},
            {"depth", p.depth},
            {"render_blocking_scripts", p.render_blocking_scripts},
            {"images_not_lazy", p.images_not_lazy},
            {"status", p.status},
            {"heading_skip", p.heading_skip},
            {"noindex", p.noindex},
            {"has_viewport", p.has_viewport},
            {"hsts", p.hsts},
            {"x_content_type_options", p.x_content_type_options}};
}

json event_fields(const ev::Robots& e) { return robots_json(e.robots); }
json event_fields(const ev::LiveSitemapUrls& e) { return {{"urls", e.urls}}; }
json event_fields(const ev::Progress& e) {
    return {{"current_url", e.current_url}, {"pages_done", e.pages_done},        {"pending", e.pending},
            {"ok_count", e.ok_count},       {"redirect_count", e.redirect_count}, {"error_count", e.error_count}};
}
json event_fields(const ev::Page& e) { return page_json(e.page); }
json event_fields(const ev::BrokenLink& e) {
    return {{"url", e.link.url}, {"status", e.link.status}, {"found_on", e.link.found_on}};
}
json event_fields(const ev::Redirect& e) {
    const auto& r = e.redirect;
    return {{"requested", r.requested}, {"final_url", r.final_url}, {"found_on", r.found_on},
            {"chain", r.chain},         {"hops", r.hops},           {"is_loop", r.is_loop}};
}
// The inlink map, sorted once so two runs over the same site print the same
// line, and written straight out: an ordered JSON object searches its keys
// on every insert, which is quadratic over a large site.
std::string inlink_counts_line(const ev::InlinkCounts& e) {
    std::vector<std::pair<std::string_view, std::uint64_t>> sorted(e.counts.begin(), e.counts.end());
    std::sort(sorted.begin(), sorted.end());
    std::string line = R"({"event":"InlinkCounts","counts":{)";
    bool first = true;
    for (const auto& [url, n] : sorted) {
        if (!first) line += ',';
        first = false;
        line += json(url).dump(-1, ' ', false, json::error_handler_t::replace);
        line += ':';
        line += std::to_string(n);
    }
    line += "}}";
    return line;
}
json event_fields(const ev::WordPressInfo& e) {
    const auto& s = e.signals;
    return {{"wp_version", optional_text(s.wp_version)},
            {"seo_plugin", optional_text(s.seo_plugin)},
            {"cache_header", optional_text(s.cache_header)},
            {"is_wordpress", s.is_wordpress},
            {"sitemap_index_ok", s.sitemap_index_ok},
            {"wp_sitemap_ok", s.wp_sitemap_ok},
            {"xmlrpc_reachable", s.xmlrpc_reachable}};
}
json event_fields(const ev::InlinkCounts&) { return json::object(); }  // see inlink_counts_line
json event_fields(const ev::Finished& e) { return {{"pages_done", e.pages_done}, {"stopped", e.stopped}}; }
json event_fields(const ev::Error& e) { return {{"message", e.message}}; }

constexpr const char* kEventNames[] = {"Robots", "LiveSitemapUrls", "Progress",      "Page",     "BrokenLink",
                                       "Redirect", "InlinkCounts",  "WordPressInfo", "Finished", "Error"};
static_assert(std::size(kEventNames) == std::variant_size_v<crawler::CrawlEvent>);

// {"event": name} followed by the record's fields.
std::string event_line(const crawler::CrawlEvent& e) {
    if (const auto* counts = std::get_if<ev::InlinkCounts>(&e)) return inlink_counts_line(*counts);
    json fields = std::visit([](const auto& v) { return event_fields(v); }, e);
    json line = json::object();
    line["event"] = kEventNames[e.index()];
    for (auto& [k, v] : fields.items()) line[k] = std::move(v);
    // Text from the crawled site may hold invalid UTF-8; it is printed with
    // replacement characters rather than ending the tool.
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

struct Options {
    std::string url;
    tools::ScanOptions scan;
    std::optional<std::uint64_t> stop_after_pages;
};

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr,
                 "crawl_events: %s\n"
                 "usage: crawl_events URL [--max-pages N|unlimited] [--delay MS] [--external]\n"
                 "                        [--user-agent 0-3] [--exclude \"p1, p2\"] [--stop-after-pages N]\n",
                 message);
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options o;
    bool have_url = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (tools::read_scan_option(o.scan, argc, argv, i, usage)) continue;
        if (arg == "--stop-after-pages") {
            const auto n = tools::parse_count(tools::option_value(argc, argv, i, usage));
            if (!n) usage("--stop-after-pages takes a number");
            o.stop_after_pages = n;
        } else if (tools::is_option(arg)) {
            usage("unknown option");
        } else if (!have_url) {
            o.url = std::string(arg);
            have_url = true;
        } else {
            usage("more than one URL");
        }
    }
    if (!have_url) usage("no URL");
    return o;
}

// Takes the events from the channel at each repaint request, in order with
// the requests, and prints them on the main thread so the crawl thread only
// moves them.
class Printer {
public:
    Printer(crawler::EventReceiver receiver, crawler::StopFlag stop, std::optional<std::uint64_t> stop_after)
        : receiver_(std::move(receiver)), stop_(std::move(stop)), stop_after_(stop_after) {}

    // Called by the crawl after each batch of events: everything sent so far
    // comes before this repaint. The printer is woken only for the end: it
    // takes the rest every few milliseconds, so a crawl of thousands of
    // pages a second does not pay a thread wake-up per repaint.
    void repaint() {
        bool end = false;
        {
            std::lock_guard<std::mutex> lock(mu_);
            take_locked();
            pending_.emplace_back(std::nullopt);
            end = end_taken_;
        }
        if (end) cv_.notify_one();
    }

    // Prints until the final event and the repaint that follows it.
    void run() {
        bool ended = false;
        auto ended_at = std::chrono::steady_clock::now();
        for (;;) {
            std::deque<std::optional<crawler::CrawlEvent>> batch;
            {
                std::unique_lock<std::mutex> lock(mu_);
                cv_.wait_for(lock, std::chrono::milliseconds(10), [&] { return end_taken_ && !pending_.empty(); });
                // Events never followed by a repaint are printed all the same.
                if (pending_.empty()) take_locked();
                batch.swap(pending_);
            }
            for (const auto& entry : batch) {
                if (!entry) {
                    print("{\"event\":\"Repaint\"}");
                    if (ended) return;
                    continue;
                }
                print(event_line(*entry));
                if (std::holds_alternative<ev::Finished>(*entry) || std::holds_alternative<ev::Error>(*entry)) {
                    ended = true;
                    ended_at = std::chrono::steady_clock::now();
                }
            }
            // Once per batch: a reader sees each batch whole and soon.
            std::fflush(stdout);
            if (ended && std::chrono::steady_clock::now() - ended_at > std::chrono::seconds(5)) return;
        }
    }

private:
    void take_locked() {
        for (crawler::CrawlEvent& e : receiver_.try_drain()) {
            if (const auto* p = std::get_if<ev::Progress>(&e)) {
                // The progress that closes a fetch carries no current URL.
                if (stop_after_ && p->current_url.empty() && p->pages_done >= *stop_after_) stop_->store(true);
            }
            if (std::holds_alternative<ev::Finished>(e) || std::holds_alternative<ev::Error>(e)) end_taken_ = true;
            pending_.emplace_back(std::move(e));
        }
    }

    static void print(const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }

    std::mutex mu_;
    std::condition_variable cv_;
    crawler::EventReceiver receiver_;
    crawler::StopFlag stop_;
    std::optional<std::uint64_t> stop_after_;
    std::deque<std::optional<crawler::CrawlEvent>> pending_;
    bool end_taken_ = false;  // Finished or Error is in pending_ or printed
};

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);

    crawler::CrawlConfig config;
    config.exclude_patterns = app::split_exclusions(o.scan.exclude);
    config.delay_ms = o.scan.delay_ms;
    config.user_agent = o.scan.user_agent;

    auto [sender, receiver] = crawler::make_event_channel();
    crawler::StopFlag stop = crawler::make_stop_flag();
    // Lives to the end of the process: the detached crawl thread may still
    // hold the repaint handle when main returns.
    auto* printer = new Printer(std::move(receiver), stop, o.stop_after_pages);
    if (o.stop_after_pages && *o.stop_after_pages == 0) stop->store(true);

    crawler::start_crawl_thread(crawler::CrawlJob{o.url, o.scan.max_pages, o.scan.external, std::move(config), stop,
                                                  std::move(sender), [printer] { printer->repaint(); }});
    printer->run();
    std::fflush(stdout);
    // The crawl thread may still be shutting its runtime down; leave without
    // running static destructors under it.
    std::quick_exit(0);
}
