#pragma once
// The HTML named character references; the tables are generated into
// entities_table.cpp by tools/gen_html_entities.py.

#include <cstddef>
#include <span>
#include <string_view>

namespace crawler::html {

struct NamedReference {
    std::string_view name;   // without '&' and without the final ';'
    std::string_view value;  // UTF-8
};

// Names written with a final ';' (stored without it), sorted by byte value.
std::span<const NamedReference> named_references_with_semicolon();
// The legacy names that also match without ';', sorted by byte value.
std::span<const NamedReference> legacy_named_references();

struct ReferenceMatch {
    std::size_t length = 0;  // characters consumed after '&', ';' included; 0: no match
    std::string_view value;
    bool semicolon = false;  // the match ended with ';'
};

// The longest named reference at the start of `run`, the letters and digits
// after '&'; `semicolon_follows` says whether ';' comes right after the run.
ReferenceMatch match_named_reference(std::string_view run, bool semicolon_follows);

}  // namespace crawler::html
