#pragma once
// Foreign content (MathML and SVG): the attribute adjustments its elements
// get. The rules for its tokens (TreeBuilder::foreign_content) are in
// foreign.cpp too.

#include <string_view>

#include "crawler/html/document.h"
#include "crawler/html/tokenizer.h"

namespace crawler::html {

// The attribute as stored on an element of namespace `ns`: "adjust MathML
// attributes", "adjust SVG attributes" and "adjust foreign attributes" for
// foreign elements, unchanged for HTML ones.
Attribute adjust_attribute(const TokenAttribute& a, Namespace ns);

bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace crawler::html
