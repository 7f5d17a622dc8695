// The JSON-LD checks over the blocks of one page. Input: the blocks separated
// by NUL bytes.
//
// Properties: checking the blocks one call at a time and through the page's
// collector gives the same types and messages; type names are trimmed, not
// empty and listed once; a block without any message has a type, and a
// malformed block has exactly its one message.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/text.h"
#include "crawler/jsonld.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto blocks = fuzz::split(fuzz::as_text(data, size), '\0', 16);

    std::vector<std::string> types, errors;
    crawler::SchemaCollector collector;
    for (const std::string_view block : blocks) {
        const std::size_t errors_before = errors.size();
        crawler::extract_and_validate_schema(block, types, errors);
        collector.add_block(block);
        const std::string block_text(block);
        std::vector<std::string> own_types, own_errors;
        crawler::extract_and_validate_schema(block, own_types, own_errors);
        FUZZ_CHECK(!own_errors.empty() || !own_types.empty(), block_text);
        FUZZ_CHECK(std::equal(own_errors.begin(), own_errors.end(), errors.begin() + errors_before,
                              errors.end()),
                   block_text);
        for (const std::string& e : own_errors) {
            if (e != "Malformed JSON-LD (unbalanced braces or quotes)") continue;
            FUZZ_CHECK(own_errors.size() == 1 && own_types.empty(), block_text);
        }
    }
    FUZZ_CHECK(collector.types == types, "");
    FUZZ_CHECK(collector.errors == errors, "");

    std::unordered_set<std::string> seen;
    for (const std::string& t : types) {
        FUZZ_CHECK(!t.empty() && text::trim_view(t) == t, t);
        FUZZ_CHECK(seen.insert(t).second, t);
    }
    return 0;
}
