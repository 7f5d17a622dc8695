/*
 * Sizes a Document to the input, runs one TreeBuilder over it and returns the document. The
 * fragment entry first gives the builder its context element, and html_element scans the root's
 * children for the html element.
 */
#include "crawler/html/parser.h"

#include "crawler/html/tree_builder.h"

namespace crawler::html {

Document parse_document(std::string_view html) {
    Document doc(html.size());
    TreeBuilder builder(doc, html);
    builder.run();
    return doc;
}

Document parse_fragment(std::string_view html, std::string_view context_name, Namespace context_ns) {
    Document doc(html.size());
    TreeBuilder builder(doc, html);
    builder.set_fragment_context(context_name, context_ns);
    builder.run();
    return doc;
}

NodeId html_element(const Document& doc) {
    for (NodeId n = doc.node(Document::root()).first_child; n != kNoNode; n = doc.node(n).next_sibling)
        if (doc.is(n, Tag::Html)) return n;
    return kNoNode;
}

}  // namespace crawler::html
