/*
 * Renders a parsed tree as text in the html5lib tree-construction test format by a recursive walk
 * over each parent's child list, following first_child and then next_sibling. Every node becomes
 * one line indented by its depth, and an element is followed by its attributes, sorted one level
 * deeper, then by the contents of a template under a "content" line, then by its own children.
 * Lines are joined with newlines, so the result neither starts nor ends with one.
 */
#include "support/html_dump.h"

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

using namespace crawler::html;

// The indent is "| " plus two spaces per level: depth 0 gives "| " and depth 2 gives "| " plus
// four spaces. `inner` is one level deeper and is used for the attribute and "content" lines.
void dump(const Document& doc, NodeId parent, int depth, std::string& out) {
    std::string scratch;
    const std::string indent = "| " + std::string(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner = "| " + std::string(static_cast<std::size_t>(depth + 1) * 2, ' ');
    for (NodeId n = doc.node(parent).first_child; n != kNoNode; n = doc.node(n).next_sibling) {
        const Node& node = doc.node(n);
        // The separator goes before each node rather than after it, so the first line has none and
        // the output has no trailing newline.
        if (!out.empty()) out += '\n';
        switch (node.type) {
            case NodeType::Doctype: {
                const DoctypeRecord& d = doc.doctype(n);
                out += indent + "<!DOCTYPE " + std::string(d.name);
                // The public and system ids are printed only when at least one is non-empty, and
                // then both are printed in quotes, so an empty id shows as "".
                if (!d.public_id.empty() || !d.system_id.empty())
                    out += " \"" + std::string(d.public_id) + "\" \"" + std::string(d.system_id) + "\"";
                out += ">";
                break;
            }
            case NodeType::Text:
                out += indent + "\"" + std::string(doc.text(n, scratch)) + "\"";
                break;
            case NodeType::Comment:
                out += indent + "<!-- " + std::string(doc.text(n, scratch)) + " -->";
                break;
            case NodeType::Element: {
                // Elements in the HTML namespace get no prefix.
                const char* prefix = node.ns == Namespace::Svg ? "svg " : node.ns == Namespace::MathMl ? "math " : "";
                out += indent + "<" + prefix + std::string(doc.name(n)) + ">";
                std::vector<std::string> attrs;
                for (const Attribute& a : doc.attributes(n)) {
                    const char* ns = a.ns == AttrNamespace::XLink   ? "xlink "
                                     : a.ns == AttrNamespace::Xml   ? "xml "
                                     : a.ns == AttrNamespace::Xmlns ? "xmlns "
                                                                    : "";
                    attrs.push_back(ns + std::string(a.name) + "=\"" + std::string(a.value) + "\"");
                }
                // The complete "prefix name=value" strings are sorted, so the order does not
                // depend on the order in which the parser stored the attributes.
                std::sort(attrs.begin(), attrs.end());
                for (const std::string& a : attrs) out += "\n" + inner + a;
                if (doc.is(n, Tag::Template)) {
                    out += "\n" + inner + "content";
                    // The template's fragment goes two levels deep because the "content" line
                    // above it sits one level below the element.
                    dump(doc, doc.template_content(n), depth + 2, out);
                }
                dump(doc, n, depth + 1, out);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace

// Starts at depth 0 and prints only the descendants, so `parent` itself never appears in the
// output.
std::string dump_html_tree(const Document& doc, NodeId parent) {
    std::string out;
    dump(doc, parent, 0, out);
    return out;
}

}  // namespace testsupport
