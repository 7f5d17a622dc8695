// WordPress signal detection on article pages of about 9 KB and 30 KB, with
// and without WordPress markers, beside the literal form (a lower-cased copy
// of the page and one search per marker) it replaced.

#include <benchmark/benchmark.h>

#include <string>

#include "common/text.h"
#include "crawler/wp_signals.h"

namespace {

const char* const kWords[] = {"coffee", "brewing", "water", "grind", "the", "a", "filter", "temperature",
                              "kettle", "minutes", "and", "with", "beans", "roast", "flavour", "of",
                              "to", "pour-over", "bloom", "extraction", "natural", "aroma", "carafe", "ratio"};

// The generator is reseeded with 11 on every call, so equal arguments give the same page;
// paragraphs of 40 words and a link are appended until the size reaches target, so the page
// overshoots target by up to one paragraph plus the closing tags.
std::string make_page(std::size_t target, bool wordpress) {
    unsigned seed = 11;
    auto word = [&seed] {
        // Linear congruential step; the word comes from bits 16 and up, modulo the 24 words.
        seed = seed * 1103515245u + 12345u;
        return kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    };
    std::string p = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Brewing Guide</title>"
                    "<meta name=\"description\" content=\"How to brew better coffee at home.\">"
                    "<link rel=\"canonical\" href=\"https://example.com/brewing/guide\">";
    // Markers: a generator meta with a version and a /wp-content/ path.
    if (wordpress) {
        p += "<meta name=\"generator\" content=\"WordPress 6.4.2\">"
             "<link rel=\"stylesheet\" href=\"https://example.com/wp-content/themes/x/style.css\">";
    }
    p += "</head><body><nav><a href=\"/\">Home</a> <a href=\"/beans/\">Beans</a></nav><main><article>";
    while (p.size() < target) {
        p += "<p>";
        for (int i = 0; i < 40; ++i) {
            p += word();
            p += ' ';
        }
        p += "<a href=\"/recipes/post-";
        // The link number reuses the generator state left after the paragraph's 40 words.
        p += std::to_string(seed % 1000);
        p += ".html\">";
        p += word();
        p += "</a>.</p>\n";
    }
    p += "</article></main></body></html>";
    return p;
}

// Lower-cases a full copy of the page, then runs one find per marker, up to about a dozen scans of
// the whole text.
crawler::WpPageSignals literal_form(std::string_view html) {
    crawler::WpPageSignals out;
    const std::string lower = text::ascii_lower(html);
    auto has = [&lower](std::string_view needle) { return lower.find(needle) != std::string::npos; };
    out.is_wordpress = has("/wp-content/") || has("/wp-includes/") || has("wp-json") || has("content=\"wordpress");
    constexpr std::string_view kGenerator = "name=\"generator\" content=\"wordpress ";
    if (const auto at = lower.find(kGenerator); at != std::string::npos) {
        const std::size_t start = at + kGenerator.size();
        // ASCII lower-casing keeps the length, so the offset found in the copy also indexes the
        // original html, and the version keeps its original case.
        if (const auto quote = html.find('"', start); quote != std::string_view::npos) {
            out.wp_version = std::string(text::trim_view(html.substr(start, quote - start)));
        }
    }
    // The plugins are tested in this order and the first match wins.
    if (has("yoast seo") || has("yoast-schema-graph")) {
        out.seo_plugin = "Yoast SEO";
    } else if (has("rank math") || has("rank-math")) {
        out.seo_plugin = "Rank Math";
    } else if (has("aioseo") || has("all in one seo")) {
        out.seo_plugin = "All in One SEO";
    }
    return out;
}

template <class Detect>
void run(benchmark::State& state, Detect detect) {
    // The page is built once, outside the timed loop; bytes processed = iterations × page.size().
    const std::string page = make_page(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(detect(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_OnePass(benchmark::State& state) { run(state, crawler::detect_wp_signals_from_html); }
void BM_LiteralForm(benchmark::State& state) { run(state, literal_form); }

// Arguments: page bytes, WordPress markers present.
BENCHMARK(BM_OnePass)->Args({9000, 0})->Args({9000, 1})->Args({30000, 0})->Args({30000, 1});
// Same four argument pairs as BM_OnePass, so each size and marker case has a row in both.
BENCHMARK(BM_LiteralForm)->Args({9000, 0})->Args({9000, 1})->Args({30000, 0})->Args({30000, 1});

}  // namespace

BENCHMARK_MAIN();
