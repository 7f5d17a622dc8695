// The HTML parser beyond the conformance data: the bounds that keep crafted
// pages linear, the paths for long attribute lists, and the repair of the
// input stream.

#include "crawler/html/parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace crawler::html {
namespace {

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

NodeId body_of(const Document& doc) {
    const NodeId html = html_element(doc);
    for (NodeId n = doc.node(html).first_child; n != kNoNode; n = doc.node(n).next_sibling)
        if (doc.is(n, Tag::Body)) return n;
    return kNoNode;
}

// Depth of the deepest node (the document is 0), walked without recursion.
std::size_t tree_depth(const Document& doc) {
    std::size_t deepest = 0;
    std::vector<std::pair<NodeId, std::size_t>> todo = {{Document::root(), 0}};
    while (!todo.empty()) {
        const auto [n, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        for (NodeId c = doc.node(n).first_child; c != kNoNode; c = doc.node(c).next_sibling)
            todo.push_back({c, depth + 1});
    }
    return deepest;
}

// The values of attribute `name` on the formatting elements enclosing the
// first text node below `from`, outermost first.
std::vector<std::string> enclosing_ids(const Document& doc, NodeId from) {
    NodeId n = from;
    while (n != kNoNode && doc.node(n).type != NodeType::Text)
        n = doc.node(n).first_child != kNoNode ? doc.node(n).first_child : doc.node(n).next_sibling;
    std::vector<std::string> ids;
    for (NodeId p = n == kNoNode ? kNoNode : doc.node(n).parent; p != from && p != kNoNode; p = doc.node(p).parent)
        ids.insert(ids.begin(), std::string(doc.attribute(p, "id").value_or("")));
    return ids;
}

TEST(HtmlParserBounds, DeepNestingStopsAtTheDepthLimit) {
    const std::string html = repeat("<div>", 100000) + "<p>deep <a href=/x>link</a></p>" + repeat("</div>", 100000) +
                             "<p>after</p>";
    const Document doc = parse_document(html);
    // Document, html, body, then at most kMaxTreeDepth - 2 more open levels
    // and the text inside the deepest.
    EXPECT_LE(tree_depth(doc), kMaxTreeDepth + 2);
    // Nothing is lost: the last paragraph still ends up in the body.
    const NodeId last = doc.node(body_of(doc)).last_child;
    ASSERT_TRUE(doc.is(last, Tag::P));
    std::string scratch;
    EXPECT_EQ(doc.text(doc.node(last).first_child, scratch), "after");
}

TEST(HtmlParserBounds, AnchorsClosedOutOfScopeKeepTheTreeWithinTwiceTheLimit) {
    // Each <a> closes the previous one, which a scope boundary hides, while
    // what opened inside it stays open: the tree grows deeper than the stack.
    for (const std::string_view step : {"<a><svg><foreignObject>", "<a><math><mi>", "<a><svg><desc><b>"}) {
        const Document doc = parse_document(repeat(step, 20000) + "x");
        EXPECT_LE(tree_depth(doc), 2 * kMaxTreeDepth + 2) << step;
    }
}

TEST(HtmlParserBounds, FormattingListKeepsTheLatestEntries) {
    std::string html = "<div>";
    for (int i = 1; i <= 10; ++i) html += "<b id=" + std::to_string(i) + ">";
    html += "</div><p>x";
    const Document doc = parse_document(html);
    const NodeId p = doc.node(body_of(doc)).last_child;
    ASSERT_TRUE(doc.is(p, Tag::P));
    std::vector<std::string> expected;
    for (std::size_t i = 11 - kMaxActiveFormattingElements; i <= 10; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(enclosing_ids(doc, p), expected);
}

TEST(HtmlParserBounds, ReconstructionStopsAtItsBudget) {
    // Each paragraph would re-create every unclosed formatting element.
    const std::string html = "<b id=1><i id=2><u id=3><s id=4><em id=5><strong id=6>" + repeat("<p>x", 200000);
    const Document doc = parse_document(html);
    EXPECT_LT(doc.node_count(), html.size());
}

TEST(HtmlParserAttributes, LongListsKeepTheFirstOfEachName) {
    std::string tag = "<div";
    for (int i = 0; i < 40; ++i) tag += " a" + std::to_string(i) + "=" + std::to_string(i);
    tag += " a20=late>";
    std::string bodies;
    for (int i = 0; i < 30; ++i) bodies += "<body b" + std::to_string(i) + "=" + std::to_string(i) + ">";
    bodies += "<body b7=late>";
    const std::string html = "<body b0=first>" + bodies + tag;
    const Document doc = parse_document(html);
    const NodeId body = body_of(doc);
    const NodeId div = doc.node(body).first_child;
    EXPECT_EQ(doc.attributes(div).size(), 40u);
    EXPECT_EQ(doc.attribute(div, "a20"), "20");
    EXPECT_EQ(doc.attributes(body).size(), 30u);
    EXPECT_EQ(doc.attribute(body, "b0"), "first");
    EXPECT_EQ(doc.attribute(body, "b7"), "7");
}

TEST(HtmlParserAttributes, NoahsArkComparesLongListsInAnyOrder) {
    // Four equal <b> tags (attributes in different orders): the fourth
    // pushes the first out, so three are re-created.
    std::vector<std::string> attrs;
    for (int i = 0; i < 12; ++i) attrs.push_back("a" + std::to_string(i) + "=" + std::to_string(i));
    std::string html = "<div>";
    for (int k = 0; k < 4; ++k) {
        html += "<b";
        for (std::size_t i = 0; i < attrs.size(); ++i) html += " " + attrs[(i + static_cast<std::size_t>(k) * 5) % attrs.size()];
        html += ">";
    }
    html += "</div><p>x";
    const Document doc = parse_document(html);
    const NodeId p = doc.node(body_of(doc)).last_child;
    ASSERT_TRUE(doc.is(p, Tag::P));
    EXPECT_EQ(enclosing_ids(doc, p).size(), 3u);
}

TEST(HtmlParserInput, LineEndsAndInvalidUtf8AreRepairedAndOwned) {
    auto page = std::make_unique<std::string>("<p title=\"a\r\nb\">one\r\ntwo\rthree \xFF</p>");
    const Document doc = parse_document(*page);
    page.reset();  // the document keeps its own repaired copy
    const NodeId p = doc.node(body_of(doc)).first_child;
    std::string scratch;
    EXPECT_EQ(doc.attribute(p, "title"), "a\nb");
    EXPECT_EQ(doc.text(doc.node(p).first_child, scratch), "one\ntwo\nthree \xEF\xBF\xBD");
}

TEST(HtmlParserInput, AViewWithoutDataParsesToTheBareDocument) {
    // A default string_view has no data pointer at all: it must never reach
    // the C library's memory functions, which require one even for zero bytes.
    const Document doc = parse_document(std::string_view());
    const NodeId body = body_of(doc);
    ASSERT_NE(body, kNoNode);
    EXPECT_EQ(doc.node(body).first_child, kNoNode);
    const Document fragment = parse_fragment(std::string_view(), "body", Namespace::Html);
    EXPECT_EQ(fragment.node(html_element(fragment)).first_child, kNoNode);
}

}  // namespace
}  // namespace crawler::html
