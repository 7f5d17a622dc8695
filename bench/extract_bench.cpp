// Page extraction and HTML parsing throughput, the program's own parser next
// to gumbo (the parser the program used before) in the same run: realistic
// pages of about 9 KB, 30 KB and 1 MB, then crafted pages whose time per MB
// should stay near an ordinary page's.

#include <benchmark/benchmark.h>

#include <gumbo.h>

#include <string>

#include "crawler/extract.h"
#include "crawler/html/parser.h"
#include "crawler/url.h"
#include "support/gumbo_extract.h"

namespace {

const char* const kWords[] = {"coffee", "brewing", "water", "grind", "the", "a", "filter",
                              "temperature", "kettle", "minutes", "and", "with", "beans",
                              "roast", "flavour", "of", "to", "pour-over", "bloom", "extraction"};

// Each word advances seed by one linear congruential step and uses the bits from 16 up, as the low
// bits of such a step repeat quickly; seed is passed by reference so later calls continue the
// sequence. sentence(seed, 3) gives three words joined by spaces and a closing period.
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
    // A fixed starting seed makes each target size give the same page in every run and in every
    // benchmark that asks for that size.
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
    // Whole sections are appended until the size reaches target, so the page overshoots target by
    // up to one section; the benchmarks therefore report page.size(), not the argument.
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
        // Sections 0, 3, 6 and so on also get a table.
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
    // Parsed once, on the first call, and shared by both extraction benchmarks; value() expects
    // the literal URL to parse.
    static const crawler::Url url = crawler::Url::parse("https://example.com/guides/brewing/").value();
    return url;
}

// Bytes processed is iterations times page size, so the library reports bytes per second, which
// compares across sizes and shapes; page_bytes records the actual size.
void set_bytes(benchmark::State& state, std::size_t page_bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
    state.counters["page_bytes"] = static_cast<double>(page_bytes);
}

void BM_Parse(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The Document is destroyed at the end of each iteration, so freeing the tree is timed
        // along with the parse.
        const crawler::html::Document doc = crawler::html::parse_document(page);
        nodes = doc.node_count();
        benchmark::DoNotOptimize(nodes);
    }
    set_bytes(state, page.size());
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_ParseGumbo(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(out);
        // Freeing the output inside the loop matches the Document going out of scope in BM_Parse,
        // so both figures include building and tearing down the tree.
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    set_bytes(state, page.size());
}

void BM_ExtractPageData(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto extract = crawler::extract_page_data(page_url(), page);
        benchmark::DoNotOptimize(extract);
    }
    set_bytes(state, page.size());
}

void BM_ExtractPageDataGumbo(benchmark::State& state) {
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Same URL and page as BM_ExtractPageData, so the two times differ only in the extraction
        // path.
        auto extract = testsupport::gumbo_extract_page_data(page_url(), page);
        benchmark::DoNotOptimize(extract);
    }
    set_bytes(state, page.size());
}

// Appends whole copies of unit until the length reaches bytes, so the result can be up to
// unit.size() - 1 bytes longer, and the reserve covers that overshoot without a reallocation. For
// unit "<div>" and 12 bytes: three copies, 15 bytes.
std::string repeat(std::string_view unit, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

// A label for the report and a generator that builds markup of at least the given size.
struct Shape {
    const char* name;
    std::string (*make)(std::size_t bytes);
};

// Crafted markup that makes the standard's algorithms work hardest, next to
// an ordinary page of the same size.
const Shape kShapes[] = {
    {"ordinary page", [](std::size_t n) { return make_page(n); }},
    {"deep nesting <div>", [](std::size_t n) { return repeat("<div>", n); }},
    {"deep nesting <span><div></span>", [](std::size_t n) { return repeat("<span><div></span>", n); }},
    {"deep nesting <table><td>", [](std::size_t n) { return repeat("<table><td>", n); }},
    {"misnested <b><i></b></i>", [](std::size_t n) { return repeat("<b><i></b></i>x ", n); }},
    {"misnested <a><p></a>", [](std::size_t n) { return repeat("<a href=x><p>y</a>", n); }},
    {"unclosed <div><b id=N>x</div>",
     [](std::size_t n) {
         std::string out;
         // The id grows with i, so every <b> carries a different attribute value, and the </div>
         // leaves each <b> without an end tag.
         for (int i = 0; out.size() < n; ++i) out += "<div><b id=" + std::to_string(i) + ">x</div>";
         return out;
     }},
    {"100k attributes on one tag",
     [](std::size_t n) {
         // One start tag whose attribute list alone fills n bytes, closed by a single '>' after
         // the loop.
         std::string out = "<div ";
         for (int i = 0; out.size() < n; ++i) out += "a" + std::to_string(i) + "=1 ";
         return out + ">";
     }},
    {"1000 attributes per <b>",
     [](std::size_t n) {
         std::string tag = "<b ";
         // The 1000-attribute tag is built once, then repeated with a text "x" after each copy
         // until n bytes.
         for (int i = 0; i < 1000; ++i) tag += "a" + std::to_string(i) + "=1 ";
         return repeat(tag + ">x", n);
     }},
};

void BM_ParseShape(benchmark::State& state) {
    // range(0) picks the shape by its index in kShapes, and range(1) is the target size in bytes.
    const Shape& shape = kShapes[state.range(0)];
    const std::string page = shape.make(static_cast<std::size_t>(state.range(1)));
    std::size_t nodes = 0;
    for (auto _ : state) {
        const crawler::html::Document doc = crawler::html::parse_document(page);
        nodes = doc.node_count();
        benchmark::DoNotOptimize(nodes);
    }
    set_bytes(state, page.size());
    // Nodes per KiB of input: for example, 2048 nodes from a 1 MiB page give 2048 * 1024 / 1048576
    // = 2.
    state.counters["nodes_per_kb"] = static_cast<double>(nodes) * 1024 / static_cast<double>(page.size());
    state.SetLabel(shape.name);
}

void shape_args(benchmark::internal::Benchmark* b) {
    // Each shape runs at 1 MiB (1 << 20); three of them also run at 32 MiB.
    for (int i = 0; i < static_cast<int>(std::size(kShapes)); ++i) b->Args({i, 1 << 20});
    // Indices 0, 1 and 6 name the ordinary page, deep <div> nesting and the unclosed <div><b>
    // shape by their places in kShapes, so reordering that array changes which shapes get the 32
    // MiB runs.
    b->Args({0, 32 << 20});
    b->Args({1, 32 << 20});
    b->Args({6, 32 << 20});
}

}  // namespace

// 9 << 10 is 9216 bytes, 30 << 10 is 30720 and 1 << 20 is 1048576; each parser and each extraction
// runs at all three sizes.
BENCHMARK(BM_Parse)->Arg(9 << 10)->Arg(30 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseGumbo)->Arg(9 << 10)->Arg(30 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractPageData)->Arg(9 << 10)->Arg(30 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractPageDataGumbo)->Arg(9 << 10)->Arg(30 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
// Milliseconds here, as these inputs reach 32 MiB against at most 1 MiB above.
BENCHMARK(BM_ParseShape)->Apply(shape_args)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
