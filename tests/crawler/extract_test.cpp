/*
 * Tests extract_page_data, which takes a page URL and its HTML and fills a PageExtract with title
 * and meta fields, canonical and hreflang targets, heading facts, word count and content
 * fingerprint, images, scripts, outgoing links, JSON-LD types and WordPress hints. Small snippets
 * are rows of kCases, each with a lambda that checks one field, all run by a single parameterised
 * test. A realistic fixture checks every field of one article at once. ContentFingerprint is also
 * tested on its own, with values pinned. Hostile inputs check that deep nesting, re-created
 * formatting, bad UTF-8 and huge attributes still yield the page's facts.
 */
#include "crawler/extract.h"

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "crawler/fingerprint.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testsupport::read_file;

// Parses the text, recording a test failure that names it when parsing fails. Every caller here
// passes a URL that parses.
Url url(std::string_view text) {
    auto r = Url::parse(text);
    EXPECT_TRUE(r.ok()) << text;
    return std::move(r).value();
}

PageExtract extract(std::string_view html, std::string_view page = "https://example.com/dir/page") {
    return extract_page_data(url(page), html);
}

// Serialises the links so ElementsAre can compare them as plain strings.
std::vector<std::string> link_texts(const PageExtract& e) {
    std::vector<std::string> out;
    for (const Url& u : e.links) out.push_back(u.str());
    return out;
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Builds n different words, each followed by a space, so word_count is n.
std::string words(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "word" + std::to_string(i) + " ";
    return out;
}

// name becomes the generated test name, so it may hold only letters, digits and underscores. page
// defaults to the URL extract() uses.
struct Case {
    const char* name;
    std::string html;
    std::function<void(const PageExtract&)> check;
    const char* page = "https://example.com/dir/page";
};

class ExtractCases : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractCases, Field) {
    const Case& c = GetParam();
    c.check(extract(c.html, c.page));
}

const Case kCases[] = {
    {"bare_page_is_empty", "<p>",
     [](const PageExtract& e) {
         // A lone <p> gives defaults everywhere, including a content_hash of 0, since fewer than
         // 25 words give no fingerprint.
         EXPECT_EQ(e.title, "");
         EXPECT_EQ(e.meta_description, "");
         EXPECT_EQ(e.og_image, "");
         EXPECT_FALSE(e.canonical.has_value());
         EXPECT_EQ(e.h1_count, 0u);
         EXPECT_EQ(e.word_count, 0u);
         EXPECT_EQ(e.content_hash, 0u);
         EXPECT_FALSE(e.heading_skip || e.noindex || e.has_viewport);
         EXPECT_THAT(e.links, IsEmpty());
         EXPECT_THAT(e.images, IsEmpty());
         EXPECT_THAT(e.schema_types, IsEmpty());
         EXPECT_THAT(e.schema_errors, IsEmpty());
         EXPECT_FALSE(e.wp_page_signals.is_wordpress);
     }},
    {"first_meta_description_wins_even_without_content",
     R"(<meta name="description"><meta name="Description" content="later">)",
     [](const PageExtract& e) { EXPECT_EQ(e.meta_description, ""); }},
    {"meta_description_capitalised_name",
     R"(<meta name="Description" content=" Hi "><meta name="DESCRIPTION" content="no">)",
     [](const PageExtract& e) { EXPECT_EQ(e.meta_description, "Hi"); }},
    {"title_decodes_references_and_trims",
     "<title>\n  Caf&eacute; &amp; Bar&nbsp;</title><svg><title>icon</title></svg>",
     [](const PageExtract& e) { EXPECT_EQ(e.title, "Caf\xC3\xA9 & Bar"); }},
    {"og_image_resolves_and_keeps_fragment",
     R"(<meta property="og:image" content=" ../img/a.png#x ">)",
     [](const PageExtract& e) { EXPECT_EQ(e.og_image, "https://example.com/img/a.png#x"); }},
    {"og_image_unparsable_stays_as_written",
     R"(<meta property="og:image" content="http://exa mple.com/a.png">)",
     [](const PageExtract& e) { EXPECT_EQ(e.og_image, "http://exa mple.com/a.png"); }},
    {"twitter_card_by_property",
     R"(<meta property="twitter:card" content="summary"><meta name="twitter:card" content="x">)",
     [](const PageExtract& e) { EXPECT_EQ(e.twitter_card, "summary"); }},
    {"canonical_relative_drops_fragment",
     R"(<link rel="canonical" href=" /a/b?q=1#frag ">)",
     [](const PageExtract& e) { EXPECT_EQ(e.canonical, "https://example.com/a/b?q=1"); }},
    {"canonical_first_without_href_gives_none",
     R"(<link rel="canonical"><link rel="canonical" href="/x">)",
     [](const PageExtract& e) { EXPECT_FALSE(e.canonical.has_value()); }},
    {"canonical_empty_href_gives_none", R"(<link rel="canonical" href="  ">)",
     [](const PageExtract& e) { EXPECT_FALSE(e.canonical.has_value()); }},
    {"canonical_unparsable_stays_as_written", R"(<link rel="canonical" href="http://a b/">)",
     [](const PageExtract& e) { EXPECT_EQ(e.canonical, "http://a b/"); }},
    {"canonical_rel_value_ignores_case_on_html_elements",
     R"(<link rel="Canonical" href="/c">)",
     [](const PageExtract& e) { EXPECT_EQ(e.canonical, "https://example.com/c"); }},
    {"headings_h1_h2_h4_skip", "<h1>a</h1><h2>b</h2><h4>c</h4>",
     [](const PageExtract& e) {
         // h2 to h4 drops two levels in one step, which sets heading_skip. h1_count counts only
         // h1.
         EXPECT_TRUE(e.heading_skip);
         EXPECT_EQ(e.h1_count, 1u);
     }},
    {"headings_up_and_down_no_skip", "<h2>a</h2><h3>b</h3><h2>c</h2><h3>d</h3>",
     [](const PageExtract& e) { EXPECT_FALSE(e.heading_skip); }},
    {"headings_starting_at_h3_no_skip", "<h3>a</h3><h4>b</h4><h1>c</h1><h1>d</h1>",
     [](const PageExtract& e) {
         // Starting at h3 is not a skip, and jumping back up to h1 is not one either. Only a
         // downward jump of more than one level counts.
         EXPECT_FALSE(e.heading_skip);
         EXPECT_EQ(e.h1_count, 2u);
     }},
    {"robots_noindex_in_capitals",
     R"(<meta name="robots" content="max-snippet:-1, NOINDEX, nofollow">)",
     [](const PageExtract& e) { EXPECT_TRUE(e.noindex); }},
    {"robots_index_follow_only", R"(<meta name="robots" content="index, follow">)",
     [](const PageExtract& e) { EXPECT_FALSE(e.noindex); }},
    {"robots_without_content_passed_over",
     R"(<meta name="robots"><meta name="googlebot" content="noindex">)",
     [](const PageExtract& e) { EXPECT_TRUE(e.noindex); }},
    {"viewport", R"(<meta name="viewport" content="">)",
     [](const PageExtract& e) { EXPECT_TRUE(e.has_viewport); }},
    {"words_24_give_no_fingerprint", "<body>" + words(24),
     [](const PageExtract& e) {
         // 24 words leave content_hash at 0 while 25 give a non-zero value, so a fingerprint is
         // reported only from 25 words on.
         EXPECT_EQ(e.word_count, 24u);
         EXPECT_EQ(e.content_hash, 0u);
     }},
    {"words_25_give_fingerprint", "<body>" + words(25),
     [](const PageExtract& e) {
         EXPECT_EQ(e.word_count, 25u);
         EXPECT_NE(e.content_hash, 0u);
     }},
    {"markup_inside_a_word_splits_it_and_script_words_count",
     "<title>not body</title><body>al<b>pha</b> beta<script>var x = 1;</script>",
     [](const PageExtract& e) { EXPECT_EQ(e.word_count, 7u); }},
    {"data_images_take_positions",
     "<img src='data:image/png;base64,AA'><img src='data:x'>" + repeat("<img src=a.png>", 6),
     [](const PageExtract& e) {
         // The two data: images are not listed, yet they take the first two positions, which are
         // never counted. All six a.png images therefore count as not lazy.
         EXPECT_EQ(e.images.size(), 6u);
         EXPECT_EQ(e.images_not_lazy, 6u);
     }},
    {"first_two_images_never_counted", repeat("<img src=a.png>", 6),
     [](const PageExtract& e) { EXPECT_EQ(e.images_not_lazy, 4u); }},
    {"lazy_in_capitals_with_space",
     "<img src=1><img src=2><img src=3 loading='LAZY '><img src=4 loading=eager><img src=5 "
     "loading>",
     [](const PageExtract& e) { EXPECT_EQ(e.images_not_lazy, 2u); }},
    {"image_fields",
     R"(<img src=" pic.png#f " alt="  A cat " width=1 height=2><img src="x" width=1><img alt=no-src>)",
     [](const PageExtract& e) {
         // The <img> without src is dropped. src is trimmed and resolved with its fragment kept,
         // and alt is trimmed. The third field is true only when both width and height are given.
         ASSERT_EQ(e.images.size(), 2u);
         EXPECT_EQ(e.images[0], (ImageInfo{"https://example.com/dir/pic.png#f", "A cat", true}));
         EXPECT_EQ(e.images[1], (ImageInfo{"https://example.com/dir/x", "", false}));
     }},
    {"mixed_content_images_first",
     R"(<link rel="stylesheet" href=" http://cdn.test/a.css "><script src="http://cdn.test/a.js"></script>
        <img src="http://img.test/a.png"><img src="b.png"><link rel="stylesheet" href="https://s.test/b.css">)",
     [](const PageExtract& e) {
         // Only on an https page. Images come first even though the <img> follows the stylesheet
         // and script in the markup. Relative b.png and the https stylesheet are not listed.
         EXPECT_THAT(e.mixed_content, ElementsAre("http://img.test/a.png", "http://cdn.test/a.css",
                                                  "http://cdn.test/a.js"));
     }},
    {"no_mixed_content_on_http_page",
     R"(<img src="http://img.test/a.png"><script src="http://cdn.test/a.js"></script>)",
     [](const PageExtract& e) { EXPECT_THAT(e.mixed_content, IsEmpty()); },
     "http://example.com/"},
    {"render_blocking_head_scripts",
     R"(<head><script src=a defer></script><script src=b async=""></script>
        <script src=c type=" MODULE "></script><script src=d type="text/javascript"></script>
        <script src=e></script><script>inline()</script></head><body><script src=f></script>)",
     [](const PageExtract& e) { EXPECT_EQ(e.render_blocking_scripts, 2u); }},
    {"links_skipped_and_kept",
     R"~(<a href="">e</a><a href="#top">f</a><a href="mailto:a@b.c">m</a><a href="tel:1">t</a>
        <a href="javascript:x()">j</a><a href="ftp://files.test/x">ftp</a><a href="MAILTO:a@b.c">M</a>
        <a>no href</a><a href=" /x#frag ">x</a><a href="/x">x again</a><a href="//other.test">o</a>)~",
     [](const PageExtract& e) {
         // Empty, fragment-only, mailto in any case, tel, javascript and ftp hrefs are dropped, as
         // is an <a> without href. The fragment is removed but duplicates stay, so /x appears
         // twice. "//other.test" takes the page's https and gains a "/" path.
         EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/x", "https://example.com/x",
                                                "https://other.test/"));
     }},
    {"generic_anchor_entries",
     R"(<a href="/a#f"> Read MORE </a><a href="/b">read  more</a><a href="/c">click <b>here</b></a>
        <a href="/d">more info</a>)",
     [](const PageExtract& e) {
         // Matching ignores case and outer spaces, and text inside child elements is joined
         // ("click here"). A doubled inner space and "more info" do not match. The entry keeps the
         // text as written and the href's fragment, while all four links are still kept.
         EXPECT_THAT(e.generic_anchors, ElementsAre("\"Read MORE\" -> https://example.com/a#f",
                                                    "\"click here\" -> https://example.com/c"));
         EXPECT_EQ(e.links.size(), 4u);
     }},
    {"hreflang_pairs",
     R"(<link rel="alternate" hreflang=" de " href=" /de/#x "><link rel="alternate" hreflang="" href="/e">
        <link rel="alternate" hreflang="fr"><link rel="alternate" href="/n">
        <link rel="alternate" hreflang="x-default" href="http://a b/">)",
     [](const PageExtract& e) {
         // A pair needs a non-empty hreflang and an href. The code is trimmed and the fragment
         // dropped. An unparsable href is kept as written, as canonical is.
         EXPECT_THAT(e.hreflang, ElementsAre(Pair("de", "https://example.com/de/"),
                                             Pair("x-default", "http://a b/")));
     }},
    {"base_href_resolves_links_canonical_hreflang_and_images",
     R"(<head><link rel="canonical" href="c"><base href="https://cdn.test/base/">
        <base href="/ignored/"><meta property="og:image" content="og.png"></head>
        <body><a href="l">l</a><img src="i.png"><link rel="alternate" hreflang="en" href="h">)",
     [](const PageExtract& e) {
         // Only the first <base> counts, and it applies to the canonical link even though that
         // link comes before it. og:image still resolves against the page URL.
         EXPECT_EQ(e.canonical, "https://cdn.test/base/c");
         EXPECT_THAT(link_texts(e), ElementsAre("https://cdn.test/base/l"));
         EXPECT_EQ(e.images.at(0).src, "https://cdn.test/base/i.png");
         EXPECT_THAT(e.hreflang, ElementsAre(Pair("en", "https://cdn.test/base/h")));
         EXPECT_EQ(e.og_image, "https://example.com/dir/og.png");
     }},
    {"base_href_relative_and_non_http",
     R"(<base href="sub/"><a href="x">x</a>)",
     [](const PageExtract& e) {
         // A relative base is resolved against the page first, giving /dir/sub/ before the link is
         // resolved.
         EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/dir/sub/x"));
     }},
    {"base_href_javascript_ignored", R"~(<base href="javascript:void(0)"><a href="x">x</a>)~",
     [](const PageExtract& e) {
         // A javascript: base is not used, so links resolve against the page URL.
         EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/dir/x"));
     }},
    {"template_contents_are_not_in_the_document",
     R"(<body>one<template><a href="/t">t</a><img src="t.png"><h1>t</h1></template>)",
     [](const PageExtract& e) {
         // Nothing inside <template> counts, and only "one" is a body word.
         EXPECT_THAT(e.links, IsEmpty());
         EXPECT_THAT(e.images, IsEmpty());
         EXPECT_EQ(e.h1_count, 0u);
         EXPECT_EQ(e.word_count, 1u);
     }},
    {"svg_xlink_href_is_not_an_href",
     R"(<svg><a xlink:href="/x"><text>x</text></a><a href="/y">y</a></svg>)",
     [](const PageExtract& e) {
         // Only a plain href attribute makes a link. xlink:href inside SVG is not read.
         EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/y"));
     }},
    {"json_ld_blocks_in_document_order",
     R"(<script type="application/ld+json">{"@context":"https://schema.org","@type":"FAQPage"}</script>
        <script type="Application/LD+JSON">  </script><script type="text/plain">{"@type":"X"}</script>)",
     [](const PageExtract& e) {
         // The type attribute matches in any case, and a text/plain script is not read. Errors
         // follow document order: the FAQPage check first, then the whitespace-only block.
         EXPECT_THAT(e.schema_types, ElementsAre("FAQPage"));
         EXPECT_THAT(e.schema_errors,
                     ElementsAre("FAQPage: missing mainEntity", "Empty JSON-LD <script> block"));
     }},
    {"wordpress_signals_read_raw_text",
     "<!-- /wp-content/ --><meta name=\"generator\" content=\"WordPress 6.5\">",
     [](const PageExtract& e) {
         // The /wp-content/ hint sits inside an HTML comment, which a parsed tree would drop, so
         // the signals come from the raw markup.
         EXPECT_TRUE(e.wp_page_signals.is_wordpress);
         EXPECT_EQ(e.wp_page_signals.wp_version, "6.5");
     }},
};

// Names each instance after its Case so failures show which row broke.
INSTANTIATE_TEST_SUITE_P(Extraction, ExtractCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Searches again after the inserted text, so a replacement containing from is not replaced a
// second time.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Capitals and a trailing hyphen leave the hash unchanged, and a non-ASCII letter hashes as if it
// were absent. Splitting one word into two changes the hash.
TEST(ExtractFingerprint, IgnoresCaseAndPunctuationButNotSplitWords) {
    const std::string base = "<body>" + words(30);
    const auto a = extract(base);
    // Non-ASCII letters are dropped like punctuation.
    EXPECT_EQ(extract(replace_all(base, "word", "W\xC3\xB6RD")).content_hash,
              extract(replace_all(base, "word", "wrd")).content_hash);
    EXPECT_EQ(extract(replace_all(base, "word", "WORD-")).content_hash, a.content_hash);
    std::string split = base;
    split.replace(split.find("word3 "), 6, "wo rd3 ");
    EXPECT_NE(extract(split).content_hash, a.content_hash);
}

// value() reads 0 before any words and turns non-zero once 25 single-letter words are added.
TEST(ExtractFingerprint, ComputedZeroBecomesOne) {
    ContentFingerprint fp;
    EXPECT_EQ(fp.value(), 0u);
    for (int i = 0; i < 25; ++i) fp.add_text_node("x");
    EXPECT_EQ(fp.word_count(), 25u);
    EXPECT_NE(fp.value(), 0u);
    // Unicode white space separates words; other non-ASCII bytes stay inside them.
    ContentFingerprint u;
    u.add_text_node("a\xE2\x80\x83" "b\xC3\xA9" "c\xC2\xA0");
    EXPECT_EQ(u.word_count(), 2u);
}

// Fingerprints are compared across crawls, so their values are pinned: each
// case is its text nodes, their word count and the value once 25 words "w"
// follow (so the fingerprint is not hidden as too short).
TEST(ExtractFingerprint, ValuesArePinned) {
    std::string noise;  // every byte value, in a fixed pseudo-random order
    unsigned seed = 7;
    for (int i = 0; i < 4000; ++i) {
        // The byte is taken from bits above the low 16 of each new seed. The char cast keeps only
        // its low eight bits.
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(seed >> 16));
    }
    struct Case {
        std::vector<std::string> nodes;
        std::uint64_t words;
        std::uint64_t value;
    };
    // "Hello, World!" and "hello world" pin the same value, so case and punctuation are ignored.
    // "con","tent" counts 2 words: each text node boundary ends a word.
    const Case cases[] = {
        {{""}, 0, 16341709691322046178ull},
        {{"Hello, World!"}, 2, 6077010831825478626ull},
        {{"hello world"}, 2, 6077010831825478626ull},
        {{"  \t\nMixed\rCASE\x0b words\x0c 123 a1B2  "}, 5, 14954812655823896536ull},
        {{"split", "nodes"}, 2, 5497093369330248093ull},
        {{"con", "tent"}, 2, 17550658232343907835ull},
        {{"caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x83 em\xE2\x80\x83space nbsp\xC2\xA0here"}, 6, 384965577593625653ull},
        {{"bad \xFF\xFE utf8 \xC3 tail"}, 5, 10574678552795441936ull},
        {{"\x01\x02 ctrl \x7f del ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./"}, 5, 10754937958542877480ull},
        {{"\xE3\x80\x80ideographic\xE3\x80\x80space \xE2\x80\xA8line\xE2\x80\xA9para \xC2\x85next"}, 5,
         14022144878616850550ull},
        {{noise}, 97, 11153348053696988360ull},
    };
    // word_count is checked before the 25 extra "w" words. The value is checked after them, since
    // under 25 words it would read 0.
    for (const Case& c : cases) {
        ContentFingerprint fp;
        for (const std::string& n : c.nodes) fp.add_text_node(n);
        EXPECT_EQ(fp.word_count(), c.words) << c.nodes.front().substr(0, 40);
        for (int i = 0; i < 25; ++i) fp.add_text_node("w");
        EXPECT_EQ(fp.value(), c.value) << c.nodes.front().substr(0, 40);
    }
}

TEST(ExtractFixture, RealisticArticleFieldByField) {
    // An empty read fails at once, rather than as dozens of field mismatches.
    const std::string html = read_file(std::string(ORVANE_TESTDATA_DIR) + "/pages/article.html");
    ASSERT_FALSE(html.empty());
    const PageExtract e = extract(html, "https://example.com/guides/brewing/");

    EXPECT_EQ(e.title, "Brewing Guide & Tips \xE2\x80\x94 Example Roasters");
    EXPECT_EQ(e.meta_description, "How to brew pour-over coffee at home, step by step.");
    EXPECT_EQ(e.og_title, "Brewing Guide");
    EXPECT_EQ(e.og_description, "Pour-over at home.");
    EXPECT_EQ(e.og_image, "https://example.com/img/og.jpg#card");
    EXPECT_EQ(e.twitter_card, "summary_large_image");
    EXPECT_EQ(e.canonical, "https://example.com/guides/brewing/");
    EXPECT_THAT(e.hreflang, ElementsAre(Pair("en", "https://example.com/guides/brewing/"),
                                        Pair("de", "https://example.com/de/guides/brauen/")));
    EXPECT_FALSE(e.noindex);
    EXPECT_TRUE(e.has_viewport);
    EXPECT_EQ(e.h1_count, 1u);
    EXPECT_FALSE(e.heading_skip);
    EXPECT_EQ(e.render_blocking_scripts, 1u);
    EXPECT_THAT(e.images,
                ElementsAre(ImageInfo{"https://example.com/img/logo.svg", "Example Roasters", true},
                            ImageInfo{"https://example.com/img/dripper.jpg", "Ceramic dripper", false},
                            ImageInfo{"http://images.example.org/kettle.jpg", "Kettle", true},
                            ImageInfo{"https://example.com/img/scale.jpg", "", false}));
    // Of the four images, the first two are never counted, leaving 2.
    EXPECT_EQ(e.images_not_lazy, 2u);
    EXPECT_THAT(e.mixed_content,
                ElementsAre("http://images.example.org/kettle.jpg", "http://cdn.example.net/fonts.css"));
    // Types are listed in document order, and each missing required field adds one error.
    EXPECT_THAT(e.schema_types, ElementsAre("Article", "BreadcrumbList"));
    EXPECT_THAT(e.schema_errors, ElementsAre("Article: missing author"));
    EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/", "https://example.com/shop/",
                                           "https://example.com/guides/",
                                           "https://example.com/guides/grinding/",
                                           "https://shop.example.com/grinders"));
    EXPECT_THAT(e.generic_anchors,
                ElementsAre("\"Read More\" -> https://example.com/guides/grinding/"));
    EXPECT_TRUE(e.wp_page_signals.is_wordpress);
    EXPECT_EQ(e.wp_page_signals.wp_version, "6.4.2");
    EXPECT_FALSE(e.wp_page_signals.seo_plugin.has_value());

    // The body text, node by node, is these 61 words.
    const std::string body =
        "Shop Guides Skip Mail Call Menu Brewing pour-over coffee Good coffee starts with fresh "
        "beans, clean water and a steady hand. What you need A dripper, paper filters, a kettle "
        "and a scale are enough to begin. Grind size Use a medium-fine grind, a little coarser "
        "than table salt. Read More or browse grinders . \xC2\xA9 Example Roasters window.menu = "
        "true;";
    // The extract's word count and hash match this text added as one node. Splitting the body into
    // nodes therefore changes nothing here, and the script's text is counted.
    ContentFingerprint flat;
    flat.add_text_node(body);
    EXPECT_EQ(e.word_count, 61u);
    EXPECT_EQ(flat.word_count(), 61u);
    EXPECT_EQ(e.content_hash, flat.value());

}

// Hostile markup: deep nesting, formatting elements that the parser would
// re-create for every run of text, invalid UTF-8 and huge attributes. Each
// must yield the page's facts without exhausting the stack, memory or time.
TEST(ExtractHostile, HalfAMillionNestedDivs) {
    // The words are "bottom text here after": 4, since the title is not body text.
    const std::string html = "<title>Deep</title><body>" + repeat("<div>", 500000) +
                             "<p>bottom text <a href='/deep'>here</a></p>" +
                             repeat("</div>", 500000) + "<a href='/after'>after</a>";
    const PageExtract e = extract(html);
    EXPECT_EQ(e.title, "Deep");
    EXPECT_THAT(link_texts(e),
                ElementsAre("https://example.com/deep", "https://example.com/after"));
    EXPECT_EQ(e.word_count, 4u);
    EXPECT_THAT(e.generic_anchors, ElementsAre("\"here\" -> https://example.com/deep"));
}

TEST(ExtractHostile, NestingShapesStayBounded) {
    // Each shape repeats a nesting pattern many times. The image after it must still be found and
    // resolved.
    const std::string shapes[] = {
        repeat("<span>", 300000),
        repeat("<span><div></span>", 100000),
        repeat("<li><ul></li>", 100000),
        repeat("<dd><li>", 100000),
        repeat("<optgroup>", 100000),
        repeat("<table><td>", 100000),
        repeat("<svg><foreignObject><div>", 100000),
        repeat("<a href=x><svg>", 100000),
        repeat("<svg><font color=red>", 100000),
        repeat("<span>", 2000) + "<b>" + std::string(2'000'000, 'x'),
    };
    for (const std::string& shape : shapes) {
        const std::string html = "<body>" + shape + "<img src=/last.png>";
        const PageExtract e = extract(html);
        ASSERT_FALSE(e.images.empty()) << shape.substr(0, 40);
        EXPECT_EQ(e.images.back().src, "https://example.com/last.png") << shape.substr(0, 40);
    }
}

TEST(ExtractHostile, ReconstructedFormattingStaysBounded) {
    // Every "x" re-creates all unclosed formatting elements: a quadratic tree
    // without the parser's bounds.
    std::string html = "<title>Amplified</title><body>";
    // 20000 unclosed <b> elements inside closed <div>s; the h1 and link after them must still be
    // counted once.
    for (int i = 0; i < 20000; ++i) html += "<div><b id=" + std::to_string(i) + ">x</div>";
    html += "<h1>end</h1><a href='/end'>end</a>";
    const PageExtract e = extract(html);
    EXPECT_EQ(e.title, "Amplified");
    EXPECT_EQ(e.h1_count, 1u);
    EXPECT_THAT(link_texts(e), ElementsAre("https://example.com/end"));
}

TEST(ExtractHostile, InvalidUtf8AndNulBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes in the string. Without it the literal would end at the
    // first one.
    const std::string html = "<title>a\xFF" "b\xC3(</title><body>caf\xE9 ok\x00 <a href=\"/p\xFEq\">x</a>"
                             "<img alt=\"\x80\" src=\"i\x00.png\">"s;
    const PageExtract e = extract(html);
    EXPECT_EQ(e.title, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD(");
    // Three words: the one holding the bad byte, "ok" and the link text "x".
    EXPECT_EQ(e.word_count, 3u);
    ASSERT_EQ(e.links.size(), 1u);
    ASSERT_EQ(e.images.size(), 1u);
    EXPECT_EQ(e.images[0].alt, "\xEF\xBF\xBD");
}

TEST(ExtractHostile, HugeAttributeValues) {
    // 16 MiB values must come back whole in alt and the meta description, and the link must still
    // be listed.
    const std::string big(16u << 20, 'a');
    const std::string html = "<img src=\"/x.png\" alt=\"" + big + "\"><meta name=description content=\"" +
                             big + "\"><a href=\"/" + big + "\">l</a>";
    const PageExtract e = extract(html);
    ASSERT_EQ(e.images.size(), 1u);
    EXPECT_EQ(e.images[0].alt.size(), big.size());
    EXPECT_EQ(e.meta_description.size(), big.size());
    ASSERT_EQ(e.links.size(), 1u);
}

}  // namespace
}  // namespace crawler
