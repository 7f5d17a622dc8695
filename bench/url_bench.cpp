// Parse throughput of the URL parser on links like those of crawled pages:
// absolute URLs, references resolved against a page URL, and (separately)
// international domains, which go through libidn2.

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "crawler/url.h"
#include "crawler/url_helpers.h"

namespace {

// Each generator below yields this many links, and SetItemsProcessed counts every one of them, so
// the reported rate is links parsed per second.
constexpr int kLinks = 4000;

// Mixed-case hosts sit beside lower-case ones, so the parsed input is not uniformly lower case.
const char* const kHosts[] = {"www.example.com", "example.com", "blog.example.com", "shop.Example.co.uk",
                              "cdn.example.net", "news.example.org", "WWW.EXAMPLE.COM", "docs.example.io"};
// Path segments, including one percent-encoded segment and file names with extensions, drawn at
// random by path().
const char* const kWords[] = {"blog", "2024", "05", "category", "seo", "guide", "how-to-fix-broken-links",
                              "products", "shoes", "running", "about-us", "contact", "wp-content", "uploads",
                              "image-1024x768.jpg", "page", "2", "tag", "news", "index.html", "search",
                              "caf%C3%A9", "team", "careers", "privacy-policy", "amp"};
const char* const kQueries[] = {"utm_source=newsletter&utm_medium=email", "page=2", "s=running+shoes",
                                "replytocom=1234", "ref=nav", "id=42&sort=price_asc", "v=1.2.3"};

// Builds 1 to 4 segments (depth = 1 + rng() % 4), each a '/' and a word; about one path in three
// gets a trailing slash, e.g. depth 2 may give "/seo/guide/".
std::string path(std::mt19937& rng) {
    std::string p;
    const int depth = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < depth; ++i) {
        p += '/';
        p += kWords[rng() % std::size(kWords)];
    }
    if (rng() % 3 == 0) p += '/';
    return p;
}

// The query (chance 1/4) and the fragment (chance 1/8) are drawn independently, so a link can get
// both, always with the query first.
void tail(std::mt19937& rng, std::string& s) {
    if (rng() % 4 == 0) s += std::string("?") + kQueries[rng() % std::size(kQueries)];
    if (rng() % 8 == 0) s += "#section-" + std::to_string(rng() % 10);
}

// A fixed seed of 7 gives the same 4000 links each run; one in five uses http, and about one in
// fifty carries an explicit port.
std::vector<std::string> absolute_links() {
    std::mt19937 rng(7);
    std::vector<std::string> links;
    for (int i = 0; i < kLinks; ++i) {
        std::string s = rng() % 5 == 0 ? "http://" : "https://";
        s += kHosts[rng() % std::size(kHosts)];
        if (rng() % 50 == 0) s += ":8080";
        s += path(rng);
        tail(rng, s);
        links.push_back(std::move(s));
    }
    return links;
}

// rng() % 10 picks one of seven shapes; values 7 to 9 fall to the default, so a plain absolute
// path is the most common reference (3 in 10).
std::vector<std::string> relative_links() {
    std::mt19937 rng(11);
    std::vector<std::string> links;
    for (int i = 0; i < kLinks; ++i) {
        std::string s;
        switch (rng() % 10) {
        case 0: s = "../" + std::string(kWords[rng() % std::size(kWords)]) + "/"; break;
        case 1: s = "#comments"; break;
        case 2: s = "?page=" + std::to_string(rng() % 20); break;
        case 3: s = std::string("//") + kHosts[rng() % std::size(kHosts)] + path(rng); break;
        case 4: s = kWords[rng() % std::size(kWords)]; break;
        // Non-http schemes: BM_ResolveCleanAndFilter drops these at its is_http test.
        case 5: s = rng() % 2 ? "mailto:info@example.com" : "tel:+1-555-0100"; break;
        case 6: s = "  " + path(rng) + " \n"; break;  // untrimmed attribute text
        default: s = path(rng); break;
        }
        // The tail is added after every case, so a query or fragment can follow the trailing
        // whitespace of case 6 or a mailto/tel link.
        tail(rng, s);
        links.push_back(std::move(s));
    }
    return links;
}

// Non-ASCII hosts given as UTF-8 byte escapes, plus one percent-encoded host; no tail is added, so
// only the path varies.
std::vector<std::string> international_links() {
    const char* const hosts[] = {"b\xC3\xBC" "cher.de", "www.m\xC3\xBC" "nchen.de", "\xD0\xBF\xD1\x80\xD0\xB8"
                                 "\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", "\xE4\xBE\x8B\xE3\x81\x88.jp",
                                 "caf%C3%A9.fr"};
    std::mt19937 rng(13);
    std::vector<std::string> links;
    for (int i = 0; i < kLinks; ++i) {
        std::string s = "https://";
        s += hosts[rng() % std::size(hosts)];
        s += path(rng);
        links.push_back(std::move(s));
    }
    return links;
}

void BM_ParseAbsolute(benchmark::State& state) {
    // Links are built before the timing loop, so only parsing is measured.
    const auto links = absolute_links();
    for (auto _ : state) {
        for (const auto& l : links) {
            auto r = crawler::Url::parse(l);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}
BENCHMARK(BM_ParseAbsolute);

void BM_ParseRelativeToPage(benchmark::State& state) {
    const auto links = relative_links();
    // The base carries a query, which a query-only or fragment-only reference resolves against;
    // value() assumes this literal parses.
    const auto base = crawler::Url::parse("https://www.example.com/blog/2024/05/some-post/?ref=home").value();
    for (auto _ : state) {
        for (const auto& l : links) {
            auto r = crawler::Url::parse(l, base);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}
BENCHMARK(BM_ParseRelativeToPage);

// What the crawl does with each link of a page: resolve, clean, and test.
void BM_ResolveCleanAndFilter(benchmark::State& state) {
    const auto links = relative_links();
    const auto base = crawler::Url::parse("https://www.example.com/blog/2024/05/some-post/").value();
    // Substrings tested against each cleaned URL's text.
    const std::vector<std::string> exclusions = {"?replytocom=", "/wp-json/", "?s="};
    for (auto _ : state) {
        int kept = 0;
        for (const auto& l : links) {
            auto r = crawler::Url::parse(l, base);
            // Failed parses and non-http results skip the rest, yet still count in the items
            // processed, which use links.size().
            if (!r.ok() || !r.value().is_http()) continue;
            crawler::Url u = crawler::clean_url(std::move(r).value());
            // Summing the booleans keeps the filter results live for DoNotOptimize.
            kept += crawler::same_site(base, u) && !crawler::is_non_html_asset(u) &&
                    !crawler::should_exclude_url(u.str(), exclusions);
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}
BENCHMARK(BM_ResolveCleanAndFilter);

void BM_ParseInternationalDomains(benchmark::State& state) {
    const auto links = international_links();
    for (auto _ : state) {
        for (const auto& l : links) {
            auto r = crawler::Url::parse(l);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}
BENCHMARK(BM_ParseInternationalDomains);

}  // namespace

BENCHMARK_MAIN();
