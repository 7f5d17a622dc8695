/*
 * Stateless predicates the insertion modes share: space tests, checks of token type and tag, and
 * linear membership in a short list of tags.
 */
#pragma once
// Small tests on tokens the insertion modes share (internal to the parser).

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "crawler/html/tokenizer.h"

namespace crawler::html::token_tests {

// Counts CR as space, which the tokenizer's byte class table does not.
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

inline std::size_t leading_spaces(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_space(s[n])) ++n;
    return n;
}

inline bool is_start(const Token& t, Tag tag) { return t.type == TokenType::StartTag && t.tag == tag; }
inline bool is_end(const Token& t, Tag tag) { return t.type == TokenType::EndTag && t.tag == tag; }

inline bool one_of(Tag tag, std::initializer_list<Tag> tags) {
    for (const Tag t : tags)
        if (t == tag) return true;
    return false;
}

}  // namespace crawler::html::token_tests
