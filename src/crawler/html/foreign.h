#pragma once
// Attribute adjustments for elements in foreign content (MathML and SVG) and
// the element comparison of the Noah's Ark clause.

#include <string_view>

#include "crawler/html/document.h"
#include "crawler/html/tokenizer.h"

namespace crawler::html {

// The attribute as stored on an element of namespace `ns`: "adjust MathML
// attributes", "adjust SVG attributes" and "adjust foreign attributes" for
// foreign elements, unchanged for HTML ones.
Attribute adjust_attribute(const TokenAttribute& a, Namespace ns);

// Same tag name, namespace and attributes (names, namespaces and values, in
// any order): the equality of the Noah's Ark clause.
bool same_element(const Document& doc, NodeId a, NodeId b);

bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace crawler::html
