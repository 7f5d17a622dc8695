#pragma once
// A parsed HTML tree in the html5lib tree-construction test format ("| " and
// two spaces per level; elements with their namespace and sorted attributes,
// text in quotes, template contents under "content").

#include <string>

#include "crawler/html/document.h"

namespace testsupport {

// The children of `parent` and everything below them, one node per line.
std::string dump_html_tree(const crawler::html::Document& doc, crawler::html::NodeId parent);

}  // namespace testsupport
