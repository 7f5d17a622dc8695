// HTML tree construction on arbitrary input, as a whole document or as a
// fragment in one of the contexts the html5lib cases use. Input: one byte
// choosing the context (most values mean a whole document), then the markup.
//
// Properties: the tree's links agree with each other and every node hangs
// below the root exactly once; the tree is no deeper than twice the parser's
// depth limit; a document has one element child, its html element; names
// are what the tokenizer can produce (no ASCII upper case outside SVG, no
// space, '/', '>' or NUL) and an element carries each attribute once; every
// text is valid UTF-8 without NUL; the node count stays linear in the input;
// parsing the same input again builds the same tree.

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "crawler/html/parser.h"
#include "fuzz_support.h"

namespace {

using namespace crawler::html;

struct Context {
    std::string_view name;
    Namespace ns;
};

constexpr std::array<Context, 26> kContexts = {{
    {"body", Namespace::Html},     {"div", Namespace::Html},       {"table", Namespace::Html},
    {"tbody", Namespace::Html},    {"tr", Namespace::Html},        {"td", Namespace::Html},
    {"caption", Namespace::Html},  {"colgroup", Namespace::Html},  {"select", Namespace::Html},
    {"template", Namespace::Html}, {"html", Namespace::Html},      {"head", Namespace::Html},
    {"frameset", Namespace::Html}, {"textarea", Namespace::Html},  {"title", Namespace::Html},
    {"style", Namespace::Html},    {"script", Namespace::Html},    {"plaintext", Namespace::Html},
    {"noscript", Namespace::Html}, {"svg", Namespace::Svg},        {"desc", Namespace::Svg},
    {"foreignObject", Namespace::Svg}, {"path", Namespace::Svg},   {"math", Namespace::MathMl},
    {"mi", Namespace::MathMl},     {"annotation-xml", Namespace::MathMl},
}};

bool has_upper(std::string_view s) {
    for (const char c : s)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// A name the tokenizer can end: never empty, never holding what ends it.
bool token_name(std::string_view s) {
    return !s.empty() && s.find_first_of(std::string_view("\t\n\f\r />\0", 8)) == std::string_view::npos;
}

bool clean_text(std::string_view s) {
    return text::is_valid_utf8(s) && s.find('\0') == std::string_view::npos;
}

std::string node_text(const Document& doc, NodeId n) {
    std::string s;
    doc.for_each_piece(n, [&](std::string_view piece) { s += piece; });
    return s;
}

void check_element(const Document& doc, NodeId n) {
    const Node& node = doc.node(n);
    const std::string_view name = doc.name(n);
    FUZZ_CHECK(token_name(name) && clean_text(name), name);
    if (node.ns != Namespace::Svg) FUZZ_CHECK(!has_upper(name), name);
    std::set<std::pair<std::string_view, AttrNamespace>> seen;
    for (const Attribute& a : doc.attributes(n)) {
        FUZZ_CHECK(token_name(a.name) && clean_text(a.name), a.name);
        // Foreign content adjusts some attribute names to mixed case.
        if (node.ns == Namespace::Html) FUZZ_CHECK(!has_upper(a.name), a.name);
        FUZZ_CHECK(clean_text(a.value), a.value);
        FUZZ_CHECK(seen.insert({a.name, a.ns}).second, a.name);
    }
}

// Walks the tree below the root without recursion, checking every link and
// node on the way.
void check_tree(const Document& doc) {
    const std::size_t count = doc.node_count();
    std::vector<bool> reached(count, false);
    std::vector<std::pair<NodeId, std::size_t>> todo = {{Document::root(), 0}};
    reached[Document::root()] = true;
    FUZZ_CHECK(doc.node(Document::root()).type == NodeType::Document, "");
    while (!todo.empty()) {
        const auto [n, depth] = todo.back();
        todo.pop_back();
        const Node& node = doc.node(n);
        // The stack holds at most kMaxTreeDepth elements; the elements an
        // <a> start tag closes out of scope lie between open ones, and the
        // parser keeps the tree within twice the limit.
        FUZZ_CHECK(depth <= 2 * kMaxTreeDepth + 2, std::to_string(depth));
        switch (node.type) {
            case NodeType::Element: check_element(doc, n); break;
            case NodeType::Text:
            case NodeType::Comment: FUZZ_CHECK(clean_text(node_text(doc, n)), node_text(doc, n)); break;
            case NodeType::Doctype: {
                FUZZ_CHECK(node.parent == Document::root(), "");
                const DoctypeRecord& d = doc.doctype(n);
                for (const std::string_view s : {d.name, d.public_id, d.system_id}) FUZZ_CHECK(clean_text(s), s);
                break;
            }
            default: break;
        }
        if (node.type == NodeType::Text || node.type == NodeType::Comment || node.type == NodeType::Doctype) {
            FUZZ_CHECK(node.first_child == kNoNode, "");
            continue;
        }

        NodeId previous = kNoNode;
        for (NodeId c = node.first_child; c != kNoNode; c = doc.node(c).next_sibling) {
            FUZZ_CHECK(c < count && !reached[c], std::to_string(c));
            reached[c] = true;
            const Node& child = doc.node(c);
            FUZZ_CHECK(child.parent == n && child.prev_sibling == previous, std::to_string(c));
            FUZZ_CHECK(child.type != NodeType::Document && child.type != NodeType::Fragment, std::to_string(c));
            todo.push_back({c, depth + 1});
            previous = c;
        }
        FUZZ_CHECK(node.last_child == previous, std::to_string(n));

        // A template's content is a fragment of its own, outside the child
        // list; its children sit on the stack right above the template.
        if (doc.is(n, Tag::Template)) {
            const NodeId content = doc.template_content(n);
            FUZZ_CHECK(content < count && !reached[content], std::to_string(content));
            FUZZ_CHECK(doc.node(content).type == NodeType::Fragment, std::to_string(content));
            reached[content] = true;
            todo.push_back({content, depth});
        }
    }
}

bool same_tree(const Document& a, const Document& b) {
    if (a.node_count() != b.node_count() || a.quirks_mode() != b.quirks_mode()) return false;
    for (NodeId n = 0; n < a.node_count(); ++n) {
        const Node& x = a.node(n);
        const Node& y = b.node(n);
        if (x.parent != y.parent || x.first_child != y.first_child || x.last_child != y.last_child ||
            x.next_sibling != y.next_sibling || x.prev_sibling != y.prev_sibling || x.type != y.type ||
            x.ns != y.ns)
            return false;
        if (x.type == NodeType::Element) {
            const auto xa = a.attributes(n);
            const auto ya = b.attributes(n);
            if (a.name(n) != b.name(n) || xa.size() != ya.size()) return false;
            for (std::size_t i = 0; i < xa.size(); ++i)
                if (xa[i].name != ya[i].name || xa[i].value != ya[i].value || xa[i].ns != ya[i].ns) return false;
        } else if (x.type == NodeType::Text || x.type == NodeType::Comment) {
            if (node_text(a, n) != node_text(b, n)) return false;
        } else if (x.type == NodeType::Doctype) {
            const DoctypeRecord& p = a.doctype(n);
            const DoctypeRecord& q = b.doctype(n);
            if (p.name != q.name || p.public_id != q.public_id || p.system_id != q.system_id) return false;
        }
    }
    return true;
}

Document parse(unsigned char selector, std::string_view markup) {
    if (selector < kContexts.size())
        return parse_fragment(markup, kContexts[selector].name, kContexts[selector].ns);
    return parse_document(markup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned char selector = data[0] % 32;
    const std::string_view markup = fuzz::as_text(data + 1, size - 1);

    const Document doc = parse(selector, markup);
    check_tree(doc);
    // A token costs a few bytes and makes a bounded number of nodes (the
    // adoption agency algorithm's loops bound its clones, a budget bounds
    // re-created formatting elements), so the count stays linear.
    FUZZ_CHECK(doc.node_count() <= 16 + 24 * markup.size(), std::to_string(doc.node_count()));

    const NodeId html = html_element(doc);
    FUZZ_CHECK(html != kNoNode && doc.is(html, Tag::Html), "");
    if (selector >= kContexts.size()) {
        std::size_t elements = 0;
        for (NodeId c = doc.node(Document::root()).first_child; c != kNoNode; c = doc.node(c).next_sibling)
            if (doc.node(c).type == NodeType::Element) ++elements;
        FUZZ_CHECK(elements == 1 && doc.node(html).parent == Document::root(), "");
    }

    FUZZ_CHECK(same_tree(doc, parse(selector, markup)), "");
    return 0;
}
