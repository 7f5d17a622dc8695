// Page extraction throughput on realistic pages of about 10 KB, 100 KB and
// 1 MB, with the parse alone and the markup bound pass alone for comparison.

#include <benchmark/benchmark.h>

#include <string>

#include "crawler/extract.h"
#include "crawler/html_tree.h"
#include "crawler/url.h"

namespace {

const char* const kWords[] = {"coffee", "brewing", "water", "grind", "the", "a", "filter",
                              "temperature", "kettle", "minutes", "and", "with", "beans",
                              "roast", "flavour", "of", "to", "pour-over", "bloom", "extraction"};

std::string sentence(unsigned& seed, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i) s += ' ';
        s += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    }
    s += '.';
    return s;
}

// A shop/blog article page: a head like a CMS writes it, a navigation bar,
// then article sections with inline links, images, lists and a table, until
// the page reaches `target` bytes.
std::string make_page(std::size_t target) {
    unsigned seed = 7;
    std::string p = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Brewing Guide &amp; Tips | Example Roasters</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="How to brew better coffee at home.">
<meta name="robots" content="index, follow, max-image-preview:large">
<meta property="og:title" content="Brewing Guide"><meta property="og:image" content="/img/og.jpg">
<meta name="twitter:card" content="summary_large_image">
<link rel="canonical" href="https://example.com/guides/brewing/">
<link rel="alternate" hreflang="de" href="/de/guides/brauen/">
<link rel="stylesheet" href="/wp-content/themes/roast/style.css?ver=6.4">
<script src="/wp-includes/js/jquery/jquery.min.js"></script>
<script src="/js/app.js" defer></script>
<script type="application/ld+json">{"@context":"https://schema.org","@graph":[{"@type":"Article",
"headline":"Brewing Guide","author":{"@type":"Person","name":"Sam"},"datePublished":"2024-03-01"},
{"@type":"BreadcrumbList","itemListElement":[{"@type":"ListItem","position":1,"name":"Home"}]}]}</script>
<style>body{font-family:sans-serif}.nav a{padding:4px}</style>
</head><body class="post-template-default single">
<header class="site-header"><nav class="nav"><ul>
)";
    for (int i = 0; i < 24; ++i)
        p += "<li class=\"menu-item\"><a href=\"/category/" + std::to_string(i) + "/\">Category " +
             std::to_string(i) + "</a></li>\n";
    p += "</ul></nav></header>\n<main id=\"content\"><article>\n<h1>Brewing guide</h1>\n";
    for (int section = 0; p.size() < target; ++section) {
        p += "<section id=\"s" + std::to_string(section) + "\"><h2>" + sentence(seed, 4) + "</h2>\n";
        for (int para = 0; para < 4; ++para) {
            p += "<p>" + sentence(seed, 14) + " <a href=\"/guides/" + std::to_string(section) +
                 "-" + std::to_string(para) + "/\">" + sentence(seed, 3) + "</a> " +
                 "<strong>" + sentence(seed, 4) + "</strong> " + sentence(seed, 12) + "</p>\n";
        }
        p += "<figure><img src=\"/wp-content/uploads/2024/03/photo-" + std::to_string(section) +
             ".jpg\" alt=\"" + sentence(seed, 3) +
             "\" width=\"800\" height=\"533\" loading=\"lazy\"><figcaption>" + sentence(seed, 6) +
             "</figcaption></figure>\n";
        p += "<ul><li>" + sentence(seed, 5) + "</li><li>" + sentence(seed, 5) + "</li><li>" +
             sentence(seed, 5) + "</li></ul>\n";
        if (section % 3 == 0)
            p += "<table><tr><th>Method</th><th>Ratio</th></tr><tr><td>" + sentence(seed, 2) +
                 "</td><td>1:16</td></tr></table>\n";
        p += "<p><a href=\"/guides/more-" + std::to_string(section) +
             "/#top\">Read more</a></p></section>\n";
    }
    p += "</article></main><footer><p>&copy; Example Roasters</p></footer>\n"
         "<script>window.dataLayer=window.dataLayer||[];</script></body></html>\n";
    return p;
}

const crawler::Url& page_url() {
    static const crawler::Url url = crawler::Url::parse("https://example.com/guides/brewing/").value();
    return url;
}

void BM_ExtractPageData(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto extract = crawler::extract_page_data(page_url(), page);
        benchmark::DoNotOptimize(extract);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

void BM_ParseTree(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    std::size_t arena = 0;
    for (auto _ : state) {
        crawler::html::Tree tree(page);
        benchmark::DoNotOptimize(tree.document());
        arena = tree.arena_bytes();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["arena_per_byte"] = static_cast<double>(arena) / static_cast<double>(page.size());
}

void BM_BoundMarkup(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    crawler::html::BoundedMarkup bounded;
    for (auto _ : state) {
        bounded = crawler::html::bound_markup(page, crawler::html::MarkupMode::Full);
        benchmark::DoNotOptimize(bounded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    const double size = static_cast<double>(page.size());
    state.counters["elements_per_kb"] = static_cast<double>(bounded.elements) * 1024 / size;
    state.counters["scan_steps_per_byte"] = static_cast<double>(bounded.scan_steps) / size;
}

}  // namespace

BENCHMARK(BM_ExtractPageData)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseTree)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundMarkup)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
