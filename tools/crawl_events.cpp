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
#include "common/text.h"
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

json event_fields(const ev::Robots& e) { return robots_json(e.robots); }
json event_fields(const ev::LiveSitemapUrls& e) { return {{"urls", e.urls}}; }
json event_fields(const ev::Progress&) { return json::object(); }  // see progress_line
json event_fields(const ev::Page&) { return json::object(); }  // see page_line
json event_fields(const ev::BrokenLink& e) {
    return {{"url", e.link.url}, {"status", e.link.status}, {"found_on", e.link.found_on}};
}
json event_fields(const ev::Redirect& e) {
    const auto& r = e.redirect;
    return {{"requested", r.requested}, {"final_url", r.final_url}, {"found_on", r.found_on},
            {"chain", r.chain},         {"hops", r.hops},           {"is_loop", r.is_loop}};
}

// One JSON object written straight into a line, for the events that come
// once or twice per page: byte for byte what the generic form below prints,
// without building a tree of values first.
class LineWriter {
public:
    explicit LineWriter(const char* event) {
        line_ = R"({"event":)";
        string(event);
    }
    LineWriter& text(const char* key, std::string_view value) {
        name(key);
        string(value);
        return *this;
    }
    LineWriter& optional(const char* key, const std::optional<std::string>& value) {
        name(key);
        if (value) {
            string(*value);
        } else {
            line_ += "null";
        }
        return *this;
    }
    LineWriter& texts(const char* key, const std::vector<std::string>& values) {
        name(key);
        line_ += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) line_ += ',';
            string(values[i]);
        }
        line_ += ']';
        return *this;
    }
    LineWriter& number(const char* key, std::uint64_t value) {
        name(key);
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        line_.append(buf, end);
        return *this;
    }
    LineWriter& flag(const char* key, bool value) {
        name(key);
        line_ += value ? "true" : "false";
        return *this;
    }
    // A value already written as JSON.
    LineWriter& raw(const char* key, std::string_view json_text) {
        name(key);
        line_ += json_text;
        return *this;
    }
    std::string done() {
        line_ += '}';
        return std::move(line_);
    }

    // value as a JSON string: the escapes of the generic form, and invalid
    // UTF-8 left to it (it prints replacement characters).
    static void append_string(std::string& out, std::string_view value) {
        if (!text::is_valid_utf8(value)) {
            out += json(value).dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        out += '"';
        std::size_t plain = 0;  // start of the run not yet copied
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(value.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\f': out += "\\f"; break;
                case '\r': out += "\\r"; break;
                default:
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
            }
        }
        out.append(value.data() + plain, value.size() - plain);
        out += '"';
    }

private:
    void name(const char* key) {
        line_ += ",\"";
        line_ += key;
        line_ += "\":";
    }
    void string(std::string_view value) { append_string(line_, value); }

    std::string line_;
};

std::string progress_line(const ev::Progress& e) {
    return LineWriter("Progress")
        .text("current_url", e.current_url)
        .number("pages_done", e.pages_done)
        .number("pending", e.pending)
        .number("ok_count", e.ok_count)
        .number("redirect_count", e.redirect_count)
        .number("error_count", e.error_count)
        .done();
}

std::string page_line(const crawler::CrawledPage& p) {
    std::string hreflang = "[";
    for (std::size_t i = 0; i < p.hreflang.size(); ++i) {
        if (i) hreflang += ',';
        hreflang += '[';
        LineWriter::append_string(hreflang, p.hreflang[i].first);
        hreflang += ',';
        LineWriter::append_string(hreflang, p.hreflang[i].second);
        hreflang += ']';
    }
    hreflang += ']';
    std::string images = "[";
    for (std::size_t i = 0; i < p.images.size(); ++i) {
        if (i) images += ',';
        images += R"({"src":)";
        LineWriter::append_string(images, p.images[i].src);
        images += R"(,"alt":)";
        LineWriter::append_string(images, p.images[i].alt);
        images += R"(,"has_dimensions":)";
        images += p.images[i].has_dimensions ? "true}" : "false}";
    }
    images += ']';
    return LineWriter("Page")
        .text("url", p.url)
        .text("title", p.title)
        .text("meta_description", p.meta_description)
        .text("og_title", p.og_title)
        .text("og_description", p.og_description)
        .text("og_image", p.og_image)
        .text("twitter_card", p.twitter_card)
        .texts("mixed_content", p.mixed_content)
        .texts("schema_types", p.schema_types)
        .texts("schema_errors", p.schema_errors)
        .raw("hreflang", hreflang)
        .texts("generic_anchors", p.generic_anchors)
        .raw("images", images)
        .optional("canonical", p.canonical)
        .number("response_ms", p.response_ms)
        .number("size", p.size)
        .number("h1_count", p.h1_count)
        .number("word_count", p.word_count)
        .number("content_hash", p.content_hash)
        .number("internal_links", p.internal_links)
        .number("inlinks", p.inlinks)
        .number("depth", p.depth)
        .number("render_blocking_scripts", p.render_blocking_scripts)
        .number("images_not_lazy", p.images_not_lazy)
        .number("status", p.status)
        .flag("heading_skip", p.heading_skip)
        .flag("noindex", p.noindex)
        .flag("has_viewport", p.has_viewport)
        .flag("hsts", p.hsts)
        .flag("x_content_type_options", p.x_content_type_options)
        .done();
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
        LineWriter::append_string(line, url);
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
    if (const auto* progress = std::get_if<ev::Progress>(&e)) return progress_line(*progress);
    if (const auto* page = std::get_if<ev::Page>(&e)) return page_line(page->page);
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
