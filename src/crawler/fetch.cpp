/*
 * Fetches one URL, follows its redirects by hand, and turns the result into exactly one
 * FetchOutcome variant. spawn_fetch hands fetch_single to a join set, which builds a shared
 * FetchTask and calls request. request issues a GET for current_, and its completion reaches
 * on_result on the I/O thread. A 3xx goes to on_redirect, which records the status, resolves
 * Location, checks visited_ and the request limit, and then calls request again; other answers
 * finish at once, except an HTML page, which is posted to a worker for extract. The task lives
 * only through the shared pointers its pending callback holds, and done_ marks that the promise
 * has been set.
 */
#include "crawler/fetch.h"

#include <array>
#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/text.h"
#include "crawler/url_helpers.h"

namespace crawler {

namespace {

using Clock = std::chrono::steady_clock;

// Gives "HTTP 404" without a suffix, or "HTTP 301 (No Location)" with one.
std::string http_status_message(std::uint16_t status, std::string_view suffix = {}) {
    std::string m = "HTTP " + std::to_string(status);
    if (!suffix.empty()) {
        m.push_back(' ');
        m.append(suffix);
    }
    return m;
}

// Joins {301, 302} into "301 -> 302"; an empty list gives "".
std::string join_statuses(const std::vector<std::uint16_t>& statuses) {
    std::string s;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        if (i) s += " -> ";
        s += std::to_string(statuses[i]);
    }
    return s;
}

BodyRule page_body_rule() {
    BodyRule r;
    // The body is read only for a status below 300 with an HTML content type, so redirects, errors
    // and non-HTML answers never pull a body.
    r.wanted = [](const HttpHead& h) { return h.status < 300 && is_html_response(h); };
    r.max_bytes = kMaxPageBodyBytes;
    return r;
}

// The working state of one fetch. It lives in the callbacks of its current
// request. Completions run on the runtime's I/O thread: redirects, failures
// and non-HTML answers are settled there at once, and only an HTML page
// moves to a worker, for its decoding and extraction.
class FetchTask : public std::enable_shared_from_this<FetchTask> {
public:
    FetchTask(const Url& url, std::string found_on, HttpClient client, Promise<FetchOutcome> promise,
              std::shared_ptr<const LinkRules> rules)
        : requested_(url.str()),
          current_(clean_url(url)),
          found_on_(std::move(found_on)),
          client_(std::move(client)),
          promise_(std::move(promise)),
          rules_(std::move(rules)),
          start_(Clock::now()) {
        // The start URL counts as visited, so a chain A -> B -> A ends as "Redirect Loop" after
        // two hops.
        visited_.insert(current_.str());
    }

    // A fetch dropped without an outcome (a fault on the way) still reports
    // its URL; after an abort the join set discards this.
    ~FetchTask() {
        // finish has already set the promise. The catch keeps the destructor from throwing if
        // setting it fails.
        if (done_) return;
        try {
            promise_.set_value(outcome::Failure{requested_, "Request Failed", found_on_});
        } catch (...) {
        }
    }

    void request() {
        // self keeps the task alive until this callback runs; each redirect's request hands
        // ownership to the next callback.
        auto self = shared_from_this();
        client_.get_direct(current_.str(), page_body_rule(), promise_.scope(), [self](HttpResult r) {
            // A throw from on_result becomes a Failure and does not escape onto the I/O thread.
            try {
                self->on_result(std::move(r));
            } catch (...) {
                self->fail("Request Failed");
            }
        });
    }

private:
    void finish(FetchOutcome o) {
        done_ = true;
        promise_.set_value(std::move(o));
    }

    void fail(std::string message) { finish(outcome::Failure{requested_, std::move(message), found_on_}); }

    void on_result(HttpResult r) {
        if (!r.ok()) return fail(std::string(failure_message(r.error().kind)));
        HttpResponse& resp = r.response();
        const std::uint16_t status = resp.status;
        // Redirects leave here, before the chain, status and HTML checks.
        if (status >= 300 && status <= 399) return on_redirect(resp);

        // A chain is recorded only after at least one redirect; for example, 301 then 200 gives
        // chain "301" with 1 hop.
        if (!statuses_.empty()) chain_ = RedirectChain{join_statuses(statuses_), statuses_.size()};
        // A status of 400 or more fails as, for example, "HTTP 404". The redirect chain is not
        // reported then.
        if (status >= 400) return fail(http_status_message(status));

        // Non-HTML is tested before body_error. The body rule skipped its body, so such an answer
        // cannot fail on the body read.
        if (!is_html_response(resp)) {
            return finish(outcome::NonHtml{requested_, current_, found_on_, std::move(chain_)});
        }
        if (resp.body_error) return fail(std::string(failure_message(resp.body_error->kind)));

        // The body read has just ended: the time is taken here, before the
        // trip to the worker and the extraction.
        const auto elapsed = Clock::now() - start_;
        const auto ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        auto self = shared_from_this();
        // The response moves into the task; mutable lets extract take it by non-const reference.
        client_.runtime().post([self, resp = std::move(resp), ms]() mutable {
            try {
                self->extract(resp, ms);
            } catch (...) {
                self->fail("Request Failed");
            }
        });
    }

    // On a worker.
    void extract(HttpResponse& resp, std::uint64_t ms) {
        // Aborted meanwhile: the result would be dropped anyway.
        if (promise_.cancelled()) return;
        decode_body_text(resp);
        // With no body the page text is empty, and size becomes 0.
        std::string page = resp.body ? std::move(*resp.body) : std::string();
        outcome::HtmlPage html{requested_, current_, found_on_, extract_page_data(current_, page),
                               cache_header_of(resp), std::move(chain_), ms, page.size(), resp.status,
                               resp.has_header("strict-transport-security"),
                               resp.has_header("x-content-type-options"), {}};
        // The links move out of extract, which leaves extract.links empty when rules are given.
        if (rules_) html.links = summarize_page_links(std::move(html.extract.links), *rules_);
        finish(std::move(html));
    }

    void on_redirect(const HttpResponse& resp) {
        const std::uint16_t status = resp.status;
        // The status is recorded before the Location checks, so a loop or limit result counts this
        // hop too.
        statuses_.push_back(status);
        if (!resp.has_header("location")) return fail(http_status_message(status, "(No Location)"));
        const auto location = resp.header_text("location");
        if (!location) return fail(http_status_message(status, "(Invalid Location)"));
        // Location is trimmed and resolved against the current URL, so relative targets work.
        auto resolved = Url::parse(text::trim_view(*location), current_);
        if (!resolved) return fail(http_status_message(status, "(Bad Redirect URL)"));

        // Targets are compared in clean form, so spellings that clean to the same text count as a
        // loop.
        Url target = clean_url(std::move(resolved).value());
        std::string target_text = target.str();
        const std::uint64_t hops = statuses_.size();
        if (visited_.count(target_text)) {
            return finish(outcome::RedirectFailure{requested_, std::move(target_text), join_statuses(statuses_),
                                                   "Redirect Loop", found_on_, hops, true});
        }
        visited_.insert(target_text);
        // For example, seven redirects give size 7 < 8, so an eighth request goes out; if it also
        // redirects, size 8 ends with "Too Many Redirects (8+)" and 8 hops.
        if (statuses_.size() < kMaxFetchRequests) {
            current_ = std::move(target);
            return request();
        }
        finish(outcome::RedirectFailure{requested_, std::move(target_text), join_statuses(statuses_),
                                        "Too Many Redirects (" + std::to_string(kMaxFetchRequests) + "+)",
                                        found_on_, hops, false});
    }

    const std::string requested_;
    Url current_;  // clean form
    const std::string found_on_;
    HttpClient client_;
    Promise<FetchOutcome> promise_;
    const std::shared_ptr<const LinkRules> rules_;
    const Clock::time_point start_;
    std::unordered_set<std::string> visited_;
    std::vector<std::uint16_t> statuses_;
    std::optional<RedirectChain> chain_;
    bool done_ = false;
};

}  // namespace

const std::string& outcome_url(const FetchOutcome& o) {
    // Every alternative has a url field holding the requested text.
    return std::visit([](const auto& v) -> const std::string& { return v.url; }, o);
}

bool is_html_response(const HttpHead& head) {
    // Absent and unreadable alike give no text.
    const auto value = head.header_text("content-type");
    // An absent or unreadable Content-Type counts as HTML.
    if (!value) return true;
    // This is a substring test that ignores case, so "Text/HTML; charset=utf-8" matches.
    return text::contains_ascii_ci(*value, "text/html") || text::contains_ascii_ci(*value, "application/xhtml");
}

std::optional<std::string> cache_header_of(const HttpHead& head) {
    static constexpr std::array<std::string_view, 4> kNames = {"x-litespeed-cache", "x-wp-super-cache",
                                                               "x-cache", "cf-cache-status"};
    // The first name present in this order wins; with both x-cache and cf-cache-status present,
    // only "x-cache: ..." is returned.
    for (std::string_view name : kNames) {
        if (const auto value = head.header_text(name)) {
            std::string h(name);
            h += ": ";
            h.append(*value);
            return h;
        }
    }
    return std::nullopt;
}

void fetch_single(Url url, std::string found_on, HttpClient client, Promise<FetchOutcome> promise,
                  std::shared_ptr<const LinkRules> rules) {
    try {
        // found_on and promise are passed as copies so the catch below can still use them.
        auto task = std::make_shared<FetchTask>(url, found_on, std::move(client), promise, std::move(rules));
        task->request();
    } catch (...) {
        // A fault while building the task or starting its first request still reports the URL as
        // "Request Failed".
        promise.set_value(outcome::Failure{url.str(), "Request Failed", std::move(found_on)});
    }
}

void spawn_fetch(JoinSet<FetchOutcome>& set, Url url, std::string found_on, HttpClient client,
                 std::shared_ptr<const LinkRules> rules) {
    // Starting a fetch is light (its first request is handed to the I/O
    // thread), so it starts right here rather than on a worker.
    set.start([url = std::move(url), found_on = std::move(found_on), client = std::move(client),
               rules = std::move(rules)](Promise<FetchOutcome> promise) {
        // Started on the calling thread, as the comment above explains.
        fetch_single(url, found_on, client, std::move(promise), rules);
    });
}

}  // namespace crawler
