#pragma once
// JSON-LD checks on the text of one script block, without parsing the JSON:
// a bracket and quote balance scan, then plain substring searches for
// "@context", the "@type" names and the required properties of a few types.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace crawler {

// Checks one block and appends its type names (each once per page) to
// `page_types` and its problem messages to `page_errors`.
void extract_and_validate_schema(std::string_view block_text,
                                 std::vector<std::string>& page_types,
                                 std::vector<std::string>& page_errors);

// The same over all blocks of one page, remembering the page's types so that
// a page with very many blocks or types stays linear.
class SchemaCollector {
public:
    void add_block(std::string_view block_text);

    std::vector<std::string> types;
    std::vector<std::string> errors;

private:
    std::unordered_set<std::string> seen_;
};

}  // namespace crawler
