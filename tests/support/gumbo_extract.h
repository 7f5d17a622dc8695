#pragma once
// Page extraction with gumbo as the HTML parser (the reference the program's
// own parser is compared with). For ordinary pages only: gumbo is quadratic
// on crafted markup.

#include <string_view>

#include "crawler/extract.h"

namespace testsupport {

crawler::PageExtract gumbo_extract_page_data(const crawler::Url& page_url, std::string_view html);

}  // namespace testsupport
