/*
 * Checks JSON-LD script blocks by searching their text rather than parsing it as JSON. A block
 * that is empty or has unbalanced brackets or quotes gets one error and nothing more. A block
 * without "@context" is noted. Each distinct "@type" value is then recorded and checked against
 * kRequired, where a property counts as present if its quoted name appears anywhere in the block.
 * extract_and_validate_schema and SchemaCollector::add_block both feed check_block, which adds
 * each type to the page's list once and appends errors in call order.
 */
#include "crawler/jsonld.h"

#include <array>
#include <cstdint>

#include "common/text.h"

namespace crawler {

namespace {

struct Requirement {
    std::string_view type;
    std::array<std::string_view, 3> properties;  // empty entries unused
};

// Type and property names are case-sensitive.
constexpr std::array<Requirement, 9> kRequired = {{
    {"Course", {"name", "description", "provider"}},
    {"Article", {"headline", "author", "datePublished"}},
    {"BlogPosting", {"headline", "author", "datePublished"}},
    {"NewsArticle", {"headline", "author", "datePublished"}},
    {"Product", {"name", "offers", ""}},
    {"FAQPage", {"mainEntity", "", ""}},
    {"Organization", {"name", "url", ""}},
    {"LocalBusiness", {"name", "url", ""}},
    {"BreadcrumbList", {"itemListElement", "", ""}},
}};

// Brackets and braces share one counter (their kinds are not matched); a
// backslash escapes only inside a string.
bool balanced(std::string_view t) {
    std::int64_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : t) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\') {
            // Outside a string a backslash sets nothing, so the next character is handled as
            // usual.
            escaped = in_string;
        } else if (c == '"') {
            in_string = !in_string;
        } else if (!in_string) {
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closer with nothing open fails at once, so "}{" is rejected even though its
                // count ends at 0.
                if (--depth < 0) return false;
            }
        }
    }
    // An unclosed string also fails, even when every bracket closed.
    return depth == 0 && !in_string;
}

// The type name in the text after one "@type" key: the quoted value before
// the next ':' of the piece.
std::string_view type_name_in(std::string_view piece) {
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view value = piece.substr(colon + 1);
    // Cutting at the next colon keeps the read inside this key's value. For example, the piece `:
    // "Course", "name": "X"` becomes `"Course", "name"`, and the first quoted word "Course" is
    // returned.
    if (const std::size_t next = value.find(':'); next != std::string_view::npos)
        value = value.substr(0, next);
    value = text::trim_view(value);
    // An array or unquoted value, such as ["A","B"], yields no name and is skipped.
    if (value.empty() || value.front() != '"') return {};
    const std::size_t close = value.find('"', 1);
    if (close == std::string_view::npos) return {};
    return text::trim_view(value.substr(1, close - 1));
}

bool mentions(std::string_view t, std::string_view property) {
    std::string quoted;
    quoted.reserve(property.size() + 2);
    quoted += '"';
    quoted += property;
    quoted += '"';
    // The match can fall in a nested object or in a value, so the property is never tied to its
    // type's object.
    return t.find(quoted) != std::string_view::npos;
}

void check_block(std::string_view block_text, std::vector<std::string>& page_types,
                 std::vector<std::string>& page_errors, std::unordered_set<std::string>& seen) {
    const std::string_view t = text::trim_view(block_text);
    if (t.empty()) {
        page_errors.emplace_back("Empty JSON-LD <script> block");
        return;
    }
    if (!balanced(t)) {
        page_errors.emplace_back("Malformed JSON-LD (unbalanced braces or quotes)");
        return;
    }
    // This is only noted, and checking continues, so one block can report both this error and a
    // missing @type.
    if (t.find("\"@context\"") == std::string_view::npos)
        page_errors.emplace_back("JSON-LD missing @context");

    constexpr std::string_view kTypeKey = "\"@type\"";
    std::vector<std::string_view> block_types;
    std::unordered_set<std::string_view> block_seen;
    // Each piece runs from one "@type" key to the next, so a name is read only from the text of
    // its own key.
    for (std::size_t at = t.find(kTypeKey); at != std::string_view::npos;) {
        const std::size_t start = at + kTypeKey.size();
        const std::size_t next = t.find(kTypeKey, start);
        const std::string_view piece =
            t.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        at = next;
        const std::string_view name = type_name_in(piece);
        // block_seen drops repeats within the block, and seen drops types already listed for the
        // page.
        if (name.empty() || !block_seen.insert(name).second) continue;
        block_types.push_back(name);
        if (seen.emplace(name).second) page_types.emplace_back(name);
    }

    if (block_types.empty()) {
        page_errors.emplace_back("JSON-LD missing @type");
        return;
    }
    for (const std::string_view type : block_types) {
        for (const Requirement& req : kRequired) {
            if (req.type != type) continue;
            std::string missing;
            for (const std::string_view property : req.properties) {
                if (property.empty() || mentions(t, property)) continue;
                if (!missing.empty()) missing += ", ";
                missing += property;
            }
            if (!missing.empty()) {
                std::string message(type);
                message += ": missing ";
                message += missing;
                page_errors.push_back(std::move(message));
            }
            // The table lists each type once, so the first match settles it.
            break;
        }
    }
}

}  // namespace

void extract_and_validate_schema(std::string_view block_text,
                                 std::vector<std::string>& page_types,
                                 std::vector<std::string>& page_errors) {
    // Seeded from page_types so that types added by earlier calls are not listed again.
    std::unordered_set<std::string> seen(page_types.begin(), page_types.end());
    check_block(block_text, page_types, page_errors, seen);
}

void SchemaCollector::add_block(std::string_view block_text) {
    check_block(block_text, types, errors, seen_);
}

}  // namespace crawler
