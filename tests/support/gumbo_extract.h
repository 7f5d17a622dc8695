#pragma once
// Page extraction with gumbo as the HTML parser (the reference the program's
// own parser is compared with). For ordinary pages only: gumbo is quadratic
// on crafted markup.

#include <string_view>

#include "crawler/extract.h"

namespace testsupport {

// Gumbo starts a new text node in places where the HTML standard appends to
// the text node before (after foster parenting, around an ignored tag);
// Joined reads such neighbours as one node, as the standard's tree has them.
enum class GumboText { AsParsed, Joined };

crawler::PageExtract gumbo_extract_page_data(const crawler::Url& page_url, std::string_view html,
                                             GumboText text = GumboText::AsParsed);

}  // namespace testsupport
