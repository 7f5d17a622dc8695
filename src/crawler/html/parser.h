#pragma once
// HTML parsing for page extraction: the WHATWG tokenizer and tree
// construction with scripting disabled (noscript content is markup), into a
// Document. Every input yields a document, in time linear in its size.
//
// Browsers bound what hostile markup can make of the standard's algorithms,
// and so do we, with the same kind of limits:
//   - kMaxTreeDepth: the stack of open elements holds at most that many
//     elements, as the major engines bound the tree depth. An element that
//     would open beyond it first closes the current node, so it becomes that
//     node's sibling. No walk over the stack is then longer than the limit.
//     The tree can be somewhat deeper: an <a> start tag closes an earlier
//     <a> that is out of scope without closing what opened inside it, so
//     closed elements stay between open ones; it stays within twice the
//     limit.
//   - kMaxActiveFormattingElements: the list of active formatting elements
//     keeps at most that many entries after its last marker, dropping the
//     earliest as the Noah's Ark clause does for three equal ones. Every run
//     of text re-creates the unclosed ones, so this bounds the nodes a
//     character can cost; and over a whole page re-creation stops after one
//     element per kInputBytesPerReconstruction bytes of input, which keeps
//     the tree of a crafted page near the size of an ordinary one.
//   - the adoption agency algorithm's own loop limits.

#include <cstddef>
#include <string_view>

#include "crawler/html/document.h"

namespace crawler::html {

inline constexpr std::size_t kMaxTreeDepth = 512;
inline constexpr std::size_t kMaxActiveFormattingElements = 6;
inline constexpr std::size_t kInputBytesPerReconstruction = 4;

// Parses a whole page. The document keeps views into `html` unless the page
// needed repair (CR line ends, invalid UTF-8), so `html` must outlive it.
Document parse_document(std::string_view html);

// The HTML fragment parsing algorithm with a context element of the given
// local name and namespace, as for the html5lib fragment cases. The
// fragment's nodes are the children of the document's html element.
Document parse_fragment(std::string_view html, std::string_view context_name, Namespace context_ns);

// The html element of a document (the fragment root of parse_fragment), or
// kNoNode when there is none.
NodeId html_element(const Document& doc);

}  // namespace crawler::html
