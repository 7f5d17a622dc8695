// Page extraction on the program's HTML parser against the same extraction
// over gumbo (tests/support/gumbo_extract), field by field, over a corpus of
// real and generated pages and random mutations of them. Where the two differ
// because the program follows the current HTML standard and gumbo does not,
// the difference is listed below with a minimal input and the tree the
// standard gives for it (checked here too); the corpus must show no other.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <gumbo.h>

#include "crawler/extract.h"
#include "crawler/html/parser.h"
#include "support/gumbo_extract.h"
#include "support/html_dump.h"
#include "support/test_server.h"

namespace crawler {
namespace {

namespace fs = std::filesystem;

// name is the file path; it appears in failure messages, and its file name seeds the mutations.
struct Page {
    std::string name;
    std::string html;
};

// Appends .html and .htm regular files under 2 MiB (2u << 20 = 2097152 bytes) found below dir,
// keeping at most `limit` of them.
void add_files(const fs::path& dir, std::vector<Page>& out, std::size_t limit) {
    std::error_code ec;
    // A missing directory adds nothing, so the corpus is only smaller on machines without it.
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // An iteration error ends the walk, and the files found so far are kept.
        if (ec) break;
        const fs::path& p = it->path();
        if ((p.extension() == ".html" || p.extension() == ".htm") && it->is_regular_file(ec) &&
            it->file_size(ec) < (2u << 20))
            files.push_back(p);
    }
    // Sorting by path makes the subset kept under the limit the same whatever order the directory
    // walk returns.
    std::sort(files.begin(), files.end());
    if (files.size() > limit) files.resize(limit);
    for (const fs::path& p : files) out.push_back({p.string(), testsupport::read_file(p.string())});
}

// The project's fixtures and committed sample, and the HTML documentation
// Debian packages install, when there is any.
const std::vector<Page>& corpus() {
    // Built on the first call and reused afterwards, so files are read only once per process.
    static const std::vector<Page> pages = [] {
        std::vector<Page> out;
        // ORVANE_TESTDATA_DIR comes from the build; up to 100 files are taken from each of its two
        // folders.
        add_files(std::string(ORVANE_TESTDATA_DIR) + "/pages", out, 100);
        add_files(std::string(ORVANE_TESTDATA_DIR) + "/html-corpus", out, 100);
        add_files("/usr/share/doc", out, 400);
        return out;
    }();
    return pages;
}

// A random edit of the markup: spans deleted, repeated or cut off, and
// fragments of markup put in.
std::string mutate(std::string html, std::mt19937& rng) {
    // Fragments aimed at parser rules: stray angle brackets, entities, foreign content, tables,
    // select, raw-text elements, DOCTYPE, NUL and CRLF. The NUL entry gives its length explicitly,
    // because a view built from the "\0" literal alone would be empty.
    static const std::string_view kSnippets[] = {
        "<", ">", "</", "<b>", "</b>", "<i>", "</i>", "<p>", "</p>", "<div>", "</div>", "<table>", "<td>",
        "</tr>", "<a href=\"/m\">", "</a>", "&amp;", "&", "&#x41;", "&notin", "\"", "'", "=", "<!--", "-->",
        "<svg>", "</svg>", "<math>", "<select>", "<option>", "<template>", "</template>", "<title>",
        "<script>", "</script>", "<noscript>", "<h2>", "<li>", "<ul>", "<br/>", "<form>", "</body>", "<html>",
        "<head>", "<frameset>", "<textarea>", "<xmp>", "<pre>\n", "<plaintext>", "<!DOCTYPE html>",
        "<![CDATA[x]]>", "<base href=\"/b/\">", "<meta name=description content=d>", "<h1>",
        "<img src=i.png>", "<link rel=canonical href=/c>", "<script src=/s.js>", "<nobr>", "<font color=red>",
        "<button>", "<caption>", "<colgroup><col>", "<iframe>", "<dd>", "<dt>", "<ruby><rt>", "<image src=j>",
        "<input type=hidden>", "<math><mi>", "<svg><foreignObject>", "<svg><desc>", "<svg><title>t",
        "<math><annotation-xml encoding=text/html>", "</table>", "</td>", "<tr>", "<th>", "</select>",
        "<a href=\"/n\">more</a>", std::string_view("\0", 1), "\r\n"};
    // Uniform in [0, n - 1]; n == 0 returns 0, so an empty range never builds a distribution whose
    // upper bound is below its lower bound.
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // Between 1 and 3 edits; the loop stops early once the text is empty.
    const int edits = 1 + static_cast<int>(pick(3));
    for (int e = 0; e < edits && !html.empty(); ++e) {
        const std::size_t at = pick(html.size());
        // Four equally likely kinds of edit: delete 1 to 64 bytes, copy a span of up to 200 bytes
        // elsewhere, insert a snippet, or cut the text off.
        switch (pick(4)) {
            case 0:
                // A count that runs past the end deletes only up to the end.
                html.erase(at, 1 + pick(64));
                break;
            case 1: {
                // substr clamps the length at the end of the text, so the copied span may be
                // shorter than picked.
                const std::string span = html.substr(at, 1 + pick(200));
                html.insert(pick(html.size()), span);
                break;
            }
            case 2:
                html.insert(at, kSnippets[pick(std::size(kSnippets))]);
                break;
            default:
                // Truncation happens only one time in four here, which is 1 in 16 edits; otherwise
                // the edit changes nothing.
                if (pick(4) == 0) html.resize(at);
                break;
        }
    }
    return html;
}

// Brackets each entry so that empty entries and boundaries show: {"a", ""} gives "[a][]".
std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += "[" + s + "]";
    return out;
}

// The fields that differ, each with both values.
std::vector<std::string> differences(const PageExtract& ours, const PageExtract& ref) {
    // Each field is compared with ==; its show function runs only for a field that differs, so
    // messages are built only when needed.
    std::vector<std::string> out;
    auto field = [&](const char* name, const auto& a, const auto& b, const std::function<std::string()>& show) {
        if (!(a == b)) out.push_back(std::string(name) + ": " + show());
    };
    auto str = [](const std::string& a, const std::string& b) { return "ours \"" + a + "\" gumbo \"" + b + "\""; };
    // Used for counts, the hash and bools; a bool promotes to int and prints as 0 or 1.
    auto num = [](auto a, auto b) { return "ours " + std::to_string(a) + " gumbo " + std::to_string(b); };
    auto list = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        return "ours " + join(a) + " gumbo " + join(b);
    };
    auto links = [](const PageExtract& e) {
        std::vector<std::string> v;
        for (const Url& u : e.links) v.push_back(u.str());
        return v;
    };
    auto images = [](const PageExtract& e) {
        std::vector<std::string> v;
        // Source, alt text and the dimension flag are joined into one string, so a single list
        // comparison covers all three.
        for (const ImageInfo& i : e.images) v.push_back(i.src + "|" + i.alt + "|" + (i.has_dimensions ? "wh" : ""));
        return v;
    };
    auto pairs = [](const PageExtract& e) {
        std::vector<std::string> v;
        // Each hreflang pair becomes "lang=href", keeping the pairs' order.
        for (const auto& [l, h] : e.hreflang) v.push_back(l + "=" + h);
        return v;
    };
    field("title", ours.title, ref.title, [&] { return str(ours.title, ref.title); });
    field("meta_description", ours.meta_description, ref.meta_description,
          [&] { return str(ours.meta_description, ref.meta_description); });
    field("og_title", ours.og_title, ref.og_title, [&] { return str(ours.og_title, ref.og_title); });
    field("og_description", ours.og_description, ref.og_description,
          [&] { return str(ours.og_description, ref.og_description); });
    field("og_image", ours.og_image, ref.og_image, [&] { return str(ours.og_image, ref.og_image); });
    field("twitter_card", ours.twitter_card, ref.twitter_card, [&] { return str(ours.twitter_card, ref.twitter_card); });
    field("mixed_content", ours.mixed_content, ref.mixed_content,
          [&] { return list(ours.mixed_content, ref.mixed_content); });
    field("schema_types", ours.schema_types, ref.schema_types, [&] { return list(ours.schema_types, ref.schema_types); });
    field("schema_errors", ours.schema_errors, ref.schema_errors,
          [&] { return list(ours.schema_errors, ref.schema_errors); });
    field("hreflang", pairs(ours), pairs(ref), [&] { return list(pairs(ours), pairs(ref)); });
    field("generic_anchors", ours.generic_anchors, ref.generic_anchors,
          [&] { return list(ours.generic_anchors, ref.generic_anchors); });
    field("images", images(ours), images(ref), [&] { return list(images(ours), images(ref)); });
    field("links", links(ours), links(ref), [&] { return list(links(ours), links(ref)); });
    // A missing canonical is shown as "(none)", so it can be told apart from an empty one.
    field("canonical", ours.canonical, ref.canonical,
          [&] { return str(ours.canonical.value_or("(none)"), ref.canonical.value_or("(none)")); });
    field("h1_count", ours.h1_count, ref.h1_count, [&] { return num(ours.h1_count, ref.h1_count); });
    field("word_count", ours.word_count, ref.word_count, [&] { return num(ours.word_count, ref.word_count); });
    field("content_hash", ours.content_hash, ref.content_hash, [&] { return num(ours.content_hash, ref.content_hash); });
    field("render_blocking_scripts", ours.render_blocking_scripts, ref.render_blocking_scripts,
          [&] { return num(ours.render_blocking_scripts, ref.render_blocking_scripts); });
    field("images_not_lazy", ours.images_not_lazy, ref.images_not_lazy,
          [&] { return num(ours.images_not_lazy, ref.images_not_lazy); });
    field("heading_skip", ours.heading_skip, ref.heading_skip, [&] { return num(ours.heading_skip, ref.heading_skip); });
    field("noindex", ours.noindex, ref.noindex, [&] { return num(ours.noindex, ref.noindex); });
    field("has_viewport", ours.has_viewport, ref.has_viewport, [&] { return num(ours.has_viewport, ref.has_viewport); });
    return out;
}

// One fixed base URL for both extractors, so relative links resolve the same way on both sides.
const Url& page_url() {
    static const Url url = Url::parse("https://example.com/docs/page.html").value();
    return url;
}

// Replaces every start and end tag of element `name` (ASCII letters of any
// case) with one of `replacement`, a name no rule treats specially.
std::string rename_element(std::string html, std::string_view name, std::string_view replacement) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        // slash is 1 when the '<' opens an end tag, so the name begins one byte later.
        const std::size_t slash = i + 1 < html.size() && html[i + 1] == '/' ? 1 : 0;
        const std::size_t at = i + 1 + slash;
        // The bound makes sure the character after the name exists and can be checked below.
        bool match = html[i] == '<' && at + name.size() < html.size();
        for (std::size_t k = 0; match && k < name.size(); ++k)
            match = (html[at + k] | 0x20) == name[k];
        if (match) {
            const char after = html[at + name.size()];
            // The name must end at '>', '/' or white space, so "<selection>" is left alone when
            // renaming "select".
            match = after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\f';
        }
        if (!match) {
            out += html[i++];
            continue;
        }
        out += slash ? "</" : "<";
        out += replacement;
        // Scanning resumes right after the name, and the rest of the tag is copied by the loop.
        i = at + name.size();
    }
    return out;
}

// Where the program's parser follows the current HTML standard and gumbo
// does not: a minimal input, the tree the standard builds for it, and the
// remedy under which the two agree: the construct taken out of the page, or
// gumbo's neighbouring text nodes read as one.
struct KnownDifference {
    // Shown in SCOPED_TRACE when the entry's checks fail.
    const char* name;
    // A string_view, so an input with an embedded NUL keeps its full length.
    std::string_view input;
    // The dump_html_tree output the program's parser must give for input.
    const char* standard_tree;
    std::string (*take_out)(std::string);  // null: join gumbo's text nodes instead
};

// The hyphenated name is one no parser rule treats specially, so select's rules no longer apply.
std::string without_select(std::string html) { return rename_element(std::move(html), "select", "sel-ect"); }

// Drops every end tag whose name gumbo does not know.
std::string without_unknown_end_tags(std::string html) {
    // Only end tags whose name starts with a letter are looked at; the name runs to white space,
    // '/' or '>' and is lowered before gumbo's tag lookup.
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html.compare(i, 2, "</") == 0 && i + 2 < html.size() && std::isalpha(static_cast<unsigned char>(html[i + 2]))) {
            std::size_t end = i + 2;
            while (end < html.size() && !std::strchr(" \t\n\f/>", html[end])) ++end;
            std::string name = html.substr(i + 2, end - i - 2);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::size_t close = html.find('>', end);
            // An unknown end tag is dropped through its '>'; one with no later '>' is copied as it
            // is.
            if (gumbo_tag_enum(name.c_str()) == GUMBO_TAG_UNKNOWN && close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        out += html[i++];
    }
    return out;
}
std::string without_svg(std::string html) { return rename_element(std::move(html), "svg", "sv-g"); }
std::string without_tables(std::string html) { return rename_element(std::move(html), "table", "tab-le"); }
std::string without_main_and_search(std::string html) {
    return rename_element(rename_element(std::move(html), "main", "ma-in"), "search", "sea-rch");
}
std::string without_nul(std::string html) {
    // Removes every NUL byte in the text, not only those inside attribute names.
    html.erase(std::remove(html.begin(), html.end(), '\0'), html.end());
    return html;
}

// Every DOCTYPE becomes "<!DOCTYPE html>".
std::string without_old_doctypes(std::string html) {
    // Each "<!DOCTYPE", in any case and with a later '>', is replaced up to that '>', which
    // removes any public identifier.
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        const std::size_t close = html.find('>', i);
        // At least 9 bytes must remain for "<!DOCTYPE" to fit.
        if (html[i] == '<' && html.size() - i >= 9 && close != std::string::npos) {
            std::string head = html.substr(i, 9);
            for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (head == "<!DOCTYPE") {
                out += "<!DOCTYPE html>";
                i = close + 1;
                continue;
            }
        }
        out += html[i++];
    }
    return out;
}

// The order matters: ExtractionMatchesGumbo turns the remedies on one by one in this order and
// credits a page to the entry whose remedy made the differences disappear.
const KnownDifference kKnownDifferences[] = {
    {"text foster-parented out of a table joins the text right before the table (\"insert a character\" "
     "appends to an adjacent text node); gumbo starts a second text node, which splits a word in two",
     "x<table>y",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     \"xy\"\n"
     "|     <table>",
     nullptr},
    {"an end tag closes only an element of its own name, also a name the parser has no rules for; gumbo "
     "gives all such names one tag and closes any of them",
     "<r>e</w>n",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <r>\n"
     "|       \"en\"",
     without_unknown_end_tags},
    {"a DOCTYPE whose public identifier is on the standard's list of old ones puts the document in quirks "
     "mode, where a table start tag leaves an open p open; gumbo does not recognise those identifiers",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><p>e<table>t",
     "| <!DOCTYPE html \"-//W3C//DTD HTML 4.0 Transitional//EN\" \"\">\n"
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <p>\n"
     "|       \"et\"\n"
     "|       <table>",
     without_old_doctypes},
    {"select content is markup: since the standard lets select hold any content, tags inside it build "
     "elements; gumbo drops them as the old \"in select\" insertion mode did",
     "<select>x<a href=l>y</a></select>",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <select>\n"
     "|       \"x\"\n"
     "|       <a>\n"
     "|         href=\"l\"\n"
     "|         \"y\"",
     without_select},
    {"an SVG title (like desc and foreignObject) is a special element: an end tag for an element open "
     "outside the SVG is ignored there; gumbo closes the SVG",
     "<span><svg><title></span>t",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <span>\n"
     "|       <svg svg>\n"
     "|         <svg title>\n"
     "|           \"t\"",
     without_svg},
    {"a list item inside an SVG title does not close the list item outside it (the walk stops at the "
     "special SVG title); gumbo closes the outer one",
     "<li><svg><title><li>M",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <li>\n"
     "|       <svg svg>\n"
     "|         <svg title>\n"
     "|           <li>\n"
     "|             \"M\"",
     without_svg},
    {"an end tag closes the open SVG element of its name also with white space after the name; gumbo "
     "leaves it open",
     "<svg><A>1</A\n>.",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <svg svg>\n"
     "|       <svg a>\n"
     "|         \"1\"\n"
     "|       \".\"",
     without_svg},
    {"white space in table mode, when the current node is no table element, goes through \"in body\", "
     "which re-creates the active formatting elements first; gumbo inserts it without them",
     "<table><p><a href=v><div> ",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <p>\n"
     "|       <a>\n"
     "|         href=\"v\"\n"
     "|     <div>\n"
     "|       <a>\n"
     "|         href=\"v\"\n"
     "|         \" \"\n"
     "|     <table>",
     without_tables},
    {"main and search are special elements: the adoption agency algorithm for a nested <a> moves them out "
     "of the outer link with a copy of it inside; gumbo treats them as ordinary elements",
     "<a href=l><main><a>",
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <a>\n"
     "|       href=\"l\"\n"
     "|     <main>\n"
     "|       <a>\n"
     "|         href=\"l\"\n"
     "|       <a>",
     without_main_and_search},
    {"a NUL in an attribute name becomes U+FFFD (so \\0src is no src); gumbo drops the NUL",
     std::string_view("<img \0src=o>", 12),
     "| <html>\n"
     "|   <head>\n"
     "|   <body>\n"
     "|     <img>\n"
     "|       \xEF\xBF\xBDsrc=\"o\"",
     without_nul},
};

// The fields that still differ under the remedies of the listed differences
// whose flags are set.
std::vector<std::string> remaining_differences(std::string html, const std::vector<bool>& remedies) {
    // Without the text remedy, gumbo's text nodes are read as parsed.
    auto text = testsupport::GumboText::AsParsed;
    for (std::size_t k = 0; k < remedies.size(); ++k) {
        if (!remedies[k]) continue;
        if (kKnownDifferences[k].take_out)
            html = kKnownDifferences[k].take_out(std::move(html));
        else
            text = testsupport::GumboText::Joined;
    }
    return differences(extract_page_data(page_url(), html), testsupport::gumbo_extract_page_data(page_url(), html, text));
}

// For each entry: the program's tree for its input equals the standard tree, extraction differs
// with no remedy, and agrees with only its own remedy, so each remedy is both needed and
// sufficient for its example.
TEST(HtmlDifferential, KnownDifferencesFollowTheStandard) {
    const std::vector<bool> none(std::size(kKnownDifferences), false);
    for (std::size_t k = 0; k < std::size(kKnownDifferences); ++k) {
        const KnownDifference& d = kKnownDifferences[k];
        SCOPED_TRACE(d.name);
        const std::string input(d.input);
        const html::Document doc = html::parse_document(input);
        EXPECT_EQ(testsupport::dump_html_tree(doc, html::Document::root()), d.standard_tree);
        // Only entry k's remedy is set.
        std::vector<bool> own = none;
        own[k] = true;
        EXPECT_FALSE(remaining_differences(input, none).empty());
        EXPECT_TRUE(remaining_differences(input, own).empty());
    }
}

TEST(HtmlDifferential, ExtractionMatchesGumbo) {
    // ORVANE_DIFFERENTIAL_MUTATIONS sets how many mutations of each page to
    // try, for a deeper run. Under the sanitizers a few keep the run short.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultMutations = 2;
#else
    constexpr int kDefaultMutations = 8;
#endif
    const char* setting = std::getenv("ORVANE_DIFFERENTIAL_MUTATIONS");
    // atoi gives 0 for text that is not a number, which compares only the unmutated pages.
    const int kMutationsPerPage = setting ? std::atoi(setting) : kDefaultMutations;
    std::size_t compared = 0;
    std::vector<std::size_t> explained(std::size(kKnownDifferences), 0);
    for (const Page& page : corpus()) {
        // The seed depends only on the file name, so a page's mutations do not change with its
        // place in the corpus.
        std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(fs::path(page.name).filename().string())));
        // m == 0 is the page itself; each later m draws from the same generator, so every mutation
        // differs.
        for (int m = 0; m <= kMutationsPerPage; ++m) {
            const std::string html = m == 0 ? page.html : mutate(page.html, rng);
            ++compared;
            // A difference must go away under the remedies of the listed
            // differences, taken one after the other.
            std::vector<bool> remedies(std::size(kKnownDifferences), false);
            std::vector<std::string> diff = remaining_differences(html, remedies);
            // Remedies accumulate: a page that needs both the select and the SVG remedies clears
            // only at the first SVG entry, which is then the one credited.
            for (std::size_t k = 0; k < remedies.size() && !diff.empty(); ++k) {
                remedies[k] = true;
                diff = remaining_differences(html, remedies);
                if (diff.empty()) ++explained[k];
            }
            // The page agrees with gumbo, either outright or under some prefix of the remedies.
            if (diff.empty()) continue;
            std::ostringstream o;
            o << page.name << (m == 0 ? "" : " mutation " + std::to_string(m))
              << ": differs even under the listed differences' remedies:";
            // Each difference is cut to 600 characters to keep the failure message readable.
            for (const std::string& d : diff) o << "\n  " << d.substr(0, 600);
            ADD_FAILURE() << o.str();
        }
    }
    // Reports the number of texts compared, the corpus size, and how many texts each entry
    // explained, in table order.
    std::printf("html differential: %zu pages from %zu documents; explained by each listed difference:", compared,
                corpus().size());
    for (const std::size_t n : explained) std::printf(" %zu", n);
    std::printf("\n");
}

}  // namespace
}  // namespace crawler
