#pragma once
// One parsed HTML document for page extraction, safe against hostile markup.
//
// The parser (gumbo) is a faithful HTML5 tree builder, and that is exactly
// what makes it slow on crafted input: every start tag and many text
// characters scan the stack of open elements, so a page of N nested elements
// costs N*N steps, and unclosed formatting elements are re-created for every
// later run of text. Two defences keep a page linear:
//   - bound_markup: one lexical pass that follows the tree builder closely
//     enough to know how deep the open-element stack gets. Start tags that
//     would push it past kMaxOpenElements (and their end tags) are dropped, as
//     are formatting tags beyond kMaxFormattingElements unclosed ones. Pages
//     that stay within the bounds are parsed byte for byte as received.
//   - the tree lives in one arena with a byte budget. A parse that outgrows
//     it is abandoned at once and the page is parsed again with only the
//     elements extraction reads (MarkupMode::Essential), whose tree cannot
//     blow up. A page whose element count or stack scanning already says so
//     goes to the essential parse directly.
// The tree is released with the arena in one piece: the parser's own
// recursive destroy is never called.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gumbo.h>

namespace crawler::html {

inline constexpr std::size_t kMaxOpenElements = 512;
inline constexpr std::size_t kMaxFormattingElements = 32;

enum class MarkupMode {
    Full,       // every tag kept unless it breaks a bound
    Essential,  // only the elements extraction reads, plus the raw-text ones
};

struct BoundedMarkup {
    // The markup for the parser, none when it is the page as received. A
    // dropped tag becomes one space (so the words on either side stay apart)
    // except inside a link, where it is removed.
    std::optional<std::string> text;
    std::size_t elements = 0;      // elements the parser will create, about
    std::uint64_t scan_steps = 0;  // open-element stack depth summed over tags
};

BoundedMarkup bound_markup(std::string_view html, MarkupMode mode);

// Arena byte budget for one parse of `input_size` bytes.
std::size_t arena_budget(std::size_t input_size);

class Tree {
public:
    // Parses `html`; never fails. `budget` overrides arena_budget (tests).
    explicit Tree(std::string_view html, std::optional<std::size_t> budget = std::nullopt);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // The document node; null only when even the essential parse ran out of
    // budget (then nothing of the markup can be read).
    const GumboNode* document() const { return document_; }
    // True when the page was parsed with only its essential elements.
    bool essential_only() const { return essential_; }
    // Bytes the arena took from the system (for benchmarks and tests).
    std::size_t arena_bytes() const;

    struct Arena;  // defined in html_tree.cpp

private:
    std::unique_ptr<Arena> arena_;
    std::string bounded_;  // the markup given to the parser when it differs
    const GumboNode* document_ = nullptr;
    bool essential_ = false;
};

}  // namespace crawler::html
