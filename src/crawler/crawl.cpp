/*
 * Runs one crawl from start URL to final events. It builds the clients, reads robots.txt and the
 * live sitemaps, then runs a breadth-first loop that keeps a bounded number of fetches in flight
 * and hands each finished fetch to handle, which may queue new same-site links. After that comes
 * an end phase of external checks and WordPress probes. One Crawl object holds all shared state:
 * the queue, a table of per-URL state keyed by URL text, the counters and the site signals.
 * run_crawl wraps all of this in the runtime and turns any exception into an Error event, unless
 * Finished has already gone out.
 */
#include "crawler/crawl.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "crawler/external.h"
#include "crawler/fetch.h"
#include "crawler/http_client.h"
#include "crawler/page_links.h"
#include "crawler/robots.h"
#include "crawler/sitemaps.h"
#include "crawler/url_helpers.h"
#include "crawler/url_table.h"

namespace crawler {

namespace {

// Recorded as found_on for the start URL; the unknown label is used when a dequeued URL has no
// found_on in the table.
constexpr std::string_view kStartFoundOn = "(Start URL)";
constexpr std::string_view kUnknownFoundOn = "(Unknown)";

// Nothing here is reset between calls: the start URL's state, seeded_ and finished_sent_ assume
// run is called once per object.
class Crawl {
public:
    // link_rules_ reads base_, which works only because base_ is declared before link_rules_ and
    // so is initialized first; the rules are shared read-only with every fetch.
    Crawl(const Runtime& runtime, const CrawlJob& job, Url base, HttpClient page_client)
        : runtime_(runtime),
          job_(job),
          base_(std::move(base)),
          page_client_(std::move(page_client)),
          link_rules_(std::make_shared<const LinkRules>(LinkRules{base_, job.config.exclude_patterns})),
          fetches_(runtime) {}

    // Everything after the clients are built.
    void run(const HttpClient& discovery) {
        // Passed to sitemap discovery and seeding so that long discovery work also ends when a
        // stop is asked for.
        const StopCheck stop_check = [this] { return should_stop(); };
        // Both discovery steps finish before either event is sent, and the live sitemaps are
        // fetched from the Sitemap lines that robots.txt listed.
        RobotsAudit robots = check_robots_txt(base_, discovery);
        std::vector<std::string> live = fetch_live_sitemap_urls(discovery, base_, robots.sitemaps, stop_check);
        send(event::Robots{std::move(robots)});
        send(event::LiveSitemapUrls{std::move(live)});
        repaint();

        // The start URL is marked seen before it is queued, so a link back to it from any page
        // never queues it again; depth 0 gives its links depth 1.
        UrlState& start = url_state(base_.str());
        start.seen = true;
        start.found_on = std::string(kStartFoundOn);
        start.depth = 0;
        queue_.push_back(base_);

        loop(stop_check);
        finish();
    }

private:
    // The user's stop, or a GUI that no longer listens.
    bool should_stop() const {
        // A closed receiver counts as a stop, so a crawl nobody listens to ends at the next check.
        return (job_.stop_flag && job_.stop_flag->load()) || job_.events.receiver_closed();
    }

    void send(CrawlEvent ev) { job_.events.send(std::move(ev)); }
    void repaint() {
        if (job_.repaint) job_.repaint();
    }

    void send_progress(std::string current_url) {
        // The pending figure is in-flight fetches plus queued URLs: everything known but not yet
        // finished.
        send(event::Progress{std::move(current_url), pages_done_, fetches_.len() + queue_.size(), ok_count_,
                             redirect_count_, error_count_});
        repaint();
    }

    void loop(const StopCheck& stop_check) {
        // With a delay set, only two fetches overlap, so the sleeps space out the requests instead
        // of piling up in-flight ones.
        const std::size_t limit = job_.config.delay_ms == 0 ? kMaxInFlight : kMaxInFlightWithDelay;
        for (;;) {
            if (should_stop()) return;
            // Seeding happens at most once, and only when the link walk has run dry: nothing
            // queued, nothing in flight and page budget left. Sitemap URLs already seen are
            // skipped. No depth is set, so a seeded page is reported at depth 0 and its links at
            // depth 1.
            if (queue_.empty() && fetches_.empty() && !seeded_ && pages_done_ < job_.max_pages) {
                seeded_ = true;
                seed_from_sitemaps(page_client_, base_, [this](Url url, const std::string& sitemap) {
                    UrlState& st = url_state(url.str());
                    if (st.seen) return;
                    st.seen = true;
                    st.found_on = sitemap;
                    queue_.push_back(std::move(url));
                }, stop_check);
            }

            // In-flight fetches count against the budget. Example: max_pages 10, 8 done and 2 in
            // flight gives 2 + 8 = 10, so nothing more starts until one finishes.
            while (fetches_.len() < limit && fetches_.len() + pages_done_ < job_.max_pages && !queue_.empty()) {
                Url url = std::move(queue_.front());
                queue_.pop_front();
                std::string key = url.str();
                // The queue holds only Urls; where a URL was found is looked up in the table as it
                // leaves the queue.
                const UrlState* found = urls_.find(key, url_text_hash(key));
                std::string found_on =
                    found && found->found_on ? *found->found_on : std::string(kUnknownFoundOn);
                send_progress(std::move(key));
                // Waits the delay before each fetch is started, on this loop, so no two starts are
                // closer than the delay.
                if (job_.config.delay_ms != 0) runtime_.sleep_for(politeness_delay());
                spawn_fetch(fetches_, std::move(url), std::move(found_on), page_client_, link_rules_);
            }

            // No result means the set is empty. The loop then ends either with an empty queue
            // after seeding, or with the budget used up and URLs still queued.
            auto finished = fetches_.join_next();
            if (!finished) return;
            // Every finished fetch counts, failures and non-HTML included, so max_pages caps
            // fetches rather than HTML pages only.
            ++pages_done_;
            // A task that ended without an outcome is counted and nothing more.
            if (*finished) handle(std::move(**finished));
            send_progress(std::string());
        }
    }

    // Clamps the unsigned setting to the largest int64 before the cast into the signed rep, so a
    // huge delay cannot wrap negative.
    std::chrono::milliseconds politeness_delay() const {
        constexpr auto kLongest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        using Rep = std::chrono::milliseconds::rep;
        return std::chrono::milliseconds(static_cast<Rep>(std::min(job_.config.delay_ms, kLongest)));
    }

    void handle(FetchOutcome outcome) {
        // A redirect failure counts as both a redirect and an error and sends two events. A
        // same-site non-HTML final URL is marked seen so that a later link to it is not fetched
        // again.
        if (auto* page = std::get_if<outcome::HtmlPage>(&outcome)) {
            on_html_page(*page);
        } else if (auto* other = std::get_if<outcome::NonHtml>(&outcome)) {
            ++ok_count_;
            const std::string final_text = other->final_url.str();
            send_redirect_if_due(other->url, final_text, other->found_on, other->redirect_chain);
            if (same_site(base_, other->final_url)) url_state(final_text).seen = true;
        } else if (auto* failed_chain = std::get_if<outcome::RedirectFailure>(&outcome)) {
            ++redirect_count_;
            ++error_count_;
            send(event::Redirect{RedirectLink{failed_chain->url, failed_chain->last_target, failed_chain->found_on,
                                              failed_chain->chain, failed_chain->hops, failed_chain->is_loop}});
            send(event::BrokenLink{BrokenLink{std::move(failed_chain->url), std::move(failed_chain->message),
                                              std::move(failed_chain->found_on)}});
        } else if (auto* failure = std::get_if<outcome::Failure>(&outcome)) {
            ++error_count_;
            send(event::BrokenLink{BrokenLink{std::move(failure->url), std::move(failure->message),
                                              std::move(failure->found_on)}});
        }
    }

    // A known chain is reported as is. With no chain but a different final URL, a one-hop "3xx"
    // entry is made. The counter moves only when an event was sent.
    void send_redirect_if_due(const std::string& requested, const std::string& final_text,
                              const std::string& found_on, const std::optional<RedirectChain>& chain) {
        if (chain) {
            send(event::Redirect{RedirectLink{requested, final_text, found_on, chain->chain, chain->hops, false}});
        } else if (final_text != requested) {
            send(event::Redirect{RedirectLink{requested, final_text, found_on, "3xx", 1, false}});
        } else {
            return;
        }
        ++redirect_count_;
    }

    // is_wordpress only ever turns on; version, plugin and cache header keep the first value any
    // page gave.
    void merge_site_signals(const WpPageSignals& page, const std::optional<std::string>& cache_header) {
        if (page.is_wordpress) signals_.is_wordpress = true;
        if (!signals_.wp_version) signals_.wp_version = page.wp_version;
        if (!signals_.seo_plugin) signals_.seo_plugin = page.seo_plugin;
        if (!signals_.cache_header) signals_.cache_header = cache_header;
    }

    void on_html_page(outcome::HtmlPage& page) {
        // Counted as ok even when the final URL is off-site and nothing else is done with the
        // page.
        ++ok_count_;
        std::string url = page.final_url.str();
        // A redirect that leaves the site is reported as that and nothing
        // more: the other site's page is not audited or walked.
        const bool on_site = same_site(base_, page.final_url);
        if (on_site) merge_site_signals(page.extract.wp_page_signals, page.cache_header);
        send_redirect_if_due(page.url, url, page.found_on, page.redirect_chain);
        if (!on_site) return;

        // One page, one Page event: a final URL reached a second time (two
        // redirects to it, or a redirect target that was also linked) is not
        // reported or walked again, and is never queued after it was seen.
        UrlState& self = url_state(url);
        self.seen = true;
        if (self.reported) return;
        self.reported = true;

        // Depth comes from the entry of the URL that was queued, else from the final URL's entry,
        // else 0. Example: a depth-2 URL that redirects to an unseen URL reports depth 2.
        std::uint64_t depth = 0;
        if (const UrlState* requested = urls_.find(page.url, url_text_hash(page.url));
            requested && requested->depth) {
            depth = *requested->depth;
        } else if (self.depth) {
            depth = *self.depth;
        }

        // The worker folded repeated links and classified each one: here
        // each distinct link is one look-up of its precomputed hash, and one
        // entry holds its inlink count and whether it was seen, where and at
        // which depth.
        PageExtract& ex = page.extract;
        // (A fetch started without the rules leaves that to this thread.)
        if (!ex.links.empty()) page.links = summarize_page_links(std::move(ex.links), *link_rules_);
        std::uint64_t internal_links = 0;
        for (PageLink& link : page.links) {
            const std::string& key = link.url.str();
            if (link.same_site) {
                // An entry is made for every same-site link, followable or not, so inlinks are
                // counted even for links that are never queued.
                UrlState& st = urls_.get(key, link.hash);
                st.inlinks += link.count;
                internal_links += link.count;
                // The first page to link a URL sets its found_on and depth; seen stops any second
                // queueing.
                if (!st.seen && link.followable) {
                    st.seen = true;
                    st.found_on = url;
                    st.depth = depth + 1;
                    queue_.push_back(std::move(link.url));
                }
            } else if (job_.check_external_links && external_seen_.size() < kMaxExternalLinks &&
                       external_seen_.insert(key).second) {
                external_.emplace_back(std::move(link.url), url);
            }
        }
        // Only links from pages handled before this one are included here; the final totals go out
        // in InlinkCounts.
        const std::uint64_t inlinks = self.inlinks;

        // The facts pass over whole; the links were walked above.
        CrawledPage p;
        // Assigns just the PageFacts part of the extract into the page's PageFacts part; the
        // fields below are set one by one.
        static_cast<PageFacts&>(p) = std::move(ex);
        p.url = std::move(url);
        p.response_ms = page.response_ms;
        p.size = page.size;
        p.internal_links = internal_links;
        p.inlinks = inlinks;
        p.depth = depth;
        p.status = page.status;
        p.hsts = page.hsts;
        p.x_content_type_options = page.x_content_type_options;
        send(event::Page{std::move(p)});
    }

    void finish() {
        // Fetches still running, left over from a stop or a used-up budget, are dropped before the
        // end phase.
        fetches_.abort_all();
        if (job_.check_external_links && !should_stop() && !external_.empty()) {
            run_external_checks(runtime_, page_client_, external_,
                                [this](BrokenLink link) { send(event::BrokenLink{std::move(link)}); });
        }
        if (signals_.is_wordpress && !should_stop()) probe_wordpress(base_, page_client_, signals_);
        // Read after the probes, so a stop that arrives during the end phase is still reported in
        // Finished.
        const bool stopped = should_stop();
        send(event::WordPressInfo{std::move(signals_)});
        send(event::InlinkCounts{take_inlink_counts()});
        send(event::Finished{pages_done_, stopped});
        // Set after Finished is sent, so run_crawl_here does not send a second final event if
        // something throws later.
        finished_sent_ = true;
        repaint();
    }

    // The same-site link targets with their counts; empties the URL map.
    std::unordered_map<std::string, std::uint64_t> take_inlink_counts() {
        // Only entries with nonzero inlinks are kept; the start URL and sitemap-only URLs that no
        // page linked are left out.
        std::unordered_map<std::string, std::uint64_t> counts;
        counts.reserve(urls_.size());
        urls_.drain([&counts](std::string_view key, const UrlState& st) {
            if (st.inlinks != 0) counts.emplace(key, st.inlinks);
        });
        return counts;
    }

public:
    bool finished_sent() const { return finished_sent_; }

private:
    const Runtime& runtime_;
    const CrawlJob& job_;
    const Url base_;
    const HttpClient page_client_;
    const std::shared_ptr<const LinkRules> link_rules_;

    // What the crawl knows of one same-site URL text.
    struct UrlState {
        std::uint64_t inlinks = 0;  // link occurrences on the pages processed
        std::optional<std::uint64_t> depth;
        std::optional<std::string> found_on;
        bool seen = false;      // queued, or reached as a final URL
        bool reported = false;  // its Page was sent
    };

    std::deque<Url> queue_;
    // Creates the entry on first use.
    UrlState& url_state(const std::string& key) { return urls_.get(key, url_text_hash(key)); }

    UrlTable<UrlState> urls_;
    std::unordered_set<std::string> external_seen_;
    std::vector<ExternalLink> external_;
    std::uint64_t pages_done_ = 0;
    std::uint64_t ok_count_ = 0;
    std::uint64_t redirect_count_ = 0;
    std::uint64_t error_count_ = 0;
    WordPressSiteSignals signals_;
    bool seeded_ = false;
    bool finished_sent_ = false;
    JoinSet<FetchOutcome> fetches_;
};

}  // namespace

// An exception from repaint is swallowed so that the catch blocks calling this cannot throw again.
void send_crawl_error(const EventSender& events, const RepaintHandle& repaint, std::string message) {
    events.send(event::Error{std::move(message)});
    try {
        if (repaint) repaint();
    } catch (...) {
    }
}

namespace {

void run_crawl_here(const Runtime& runtime, const CrawlJob& job) {
    const auto fail = [&job](std::string message) { send_crawl_error(job.events, job.repaint, std::move(message)); };
    // Declared outside the try so the handlers can ask whether Finished was already sent.
    std::optional<Crawl> crawl;
    try {
        auto start = normalize_start_url(job.start_url);
        if (!start) return fail(start.error());
        Url base = clean_url(std::move(start).value());

        auto page_client = HttpClient::build(runtime, page_client_options(job.config.user_agent));
        // Without a page client the crawl cannot start. The discovery client instead falls back to
        // the page client when it fails to build.
        if (!page_client) return fail("HTTP client error: " + page_client.error());
        auto discovery = HttpClient::build(runtime, discovery_client_options(job.config.user_agent));
        const HttpClient& discovery_client = discovery ? discovery.value() : page_client.value();

        crawl.emplace(runtime, job, std::move(base), page_client.value());
        crawl->run(discovery_client);
    } catch (const std::exception& e) {
        // An exception after Finished sends nothing, so a crawl ends with exactly one final event.
        if (!crawl || !crawl->finished_sent()) fail(std::string("Crawl failed: ") + e.what());
    } catch (...) {
        if (!crawl || !crawl->finished_sent()) fail("Crawl failed: unexpected error");
    }
}

}  // namespace

void run_crawl(const Runtime& runtime, const CrawlJob& job) {
    // On the I/O thread the loop itself drives the transfers: a fetch that
    // ends without a page never leaves this thread, and a page goes to a
    // worker and back only for its extraction.
    try {
        // Catches failures of runtime.run itself; run_crawl_here handles its own exceptions.
        runtime.run([&] { run_crawl_here(runtime, job); });
    } catch (const std::exception& e) {
        send_crawl_error(job.events, job.repaint, std::string("Crawl failed: ") + e.what());
    } catch (...) {
        send_crawl_error(job.events, job.repaint, "Crawl failed: unexpected error");
    }
}

}  // namespace crawler
