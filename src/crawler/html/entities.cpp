#include "crawler/html/entities.h"

#include <algorithm>

namespace crawler::html {

namespace {

// The longest legacy name ("frac34", "middot" and the like).
constexpr std::size_t kLongestLegacyName = 6;

const NamedReference* find(std::span<const NamedReference> table, std::string_view name) {
    const auto it = std::lower_bound(table.begin(), table.end(), name,
                                     [](const NamedReference& r, std::string_view n) { return r.name < n; });
    return it != table.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

ReferenceMatch match_named_reference(std::string_view run, bool semicolon_follows) {
    // A name written with ';' matches only the whole run followed by ';';
    // otherwise the longest legacy name that begins the run wins.
    if (semicolon_follows) {
        if (const NamedReference* r = find(named_references_with_semicolon(), run))
            return {run.size() + 1, r->value, true};
    }
    for (std::size_t n = std::min(run.size(), kLongestLegacyName); n > 0; --n) {
        if (const NamedReference* r = find(legacy_named_references(), run.substr(0, n)))
            return {n, r->value, false};
    }
    return {};
}

}  // namespace crawler::html
