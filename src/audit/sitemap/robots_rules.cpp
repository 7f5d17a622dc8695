/*
 * Matches robots.txt Allow and Disallow rules against URL paths by longest match, with ties going
 * to Allow. compile splits each rule list into a byte trie of plain prefixes and a list of
 * wildcard patterns, each pattern carrying the set of its literal bytes. blocking_rule reduces a
 * URL to its path. blocking_rule_for_path first finds the length of the longest matching Allow
 * rule, then the smallest-index Disallow rule that is strictly longer. The tables and the returned
 * rule are views into the lists given to the constructor.
 */
#include "audit/sitemap/robots_rules.h"

#include <algorithm>

#include "crawler/url.h"

namespace audit::sitemap {

namespace {

// With no "*" and no final "$", a match is a pure prefix test, so such a rule can go in the trie.
// A "$" that is not last still counts as plain and is matched literally.
bool is_plain(std::string_view rule) {
    return rule.find('*') == std::string_view::npos && !rule.ends_with('$');
}

}  // namespace

// Example: rule "/a*b$" on path "/axxb". Anchored, so the rule becomes "/a*b". The first piece
// "/a" starts the path, leaving pos 2. The last piece "b" must end the path, and 4 >= 2+1, so the
// rule matches. On "/ab/c" it fails because the path does not end with "b".
bool rule_matches(std::string_view rule, std::string_view path) {
    if (rule.empty()) return false;
    // Handled first so that "/" also matches an empty path, which the prefix test below would
    // reject.
    if (rule == "/") return true;
    const bool anchored = rule.ends_with('$');
    if (anchored) rule.remove_suffix(1);

    // Literal pieces between the "*"s: the first must start the path, the
    // others are found leftmost in order, which leaves the most room for the
    // rest; an anchored last piece must end the path.
    std::size_t star = rule.find('*');
    std::string_view piece = rule.substr(0, star);
    if (!path.starts_with(piece)) return false;
    // No "*": a plain prefix, or an exact match when anchored; "/a$" matches "/a" but not "/ab".
    if (star == std::string_view::npos) return !anchored || path.size() == piece.size();
    std::size_t pos = piece.size();
    rule.remove_prefix(star + 1);
    while (true) {
        star = rule.find('*');
        piece = rule.substr(0, star);
        if (star == std::string_view::npos) {
            if (!anchored) return path.find(piece, pos) != std::string_view::npos;
            // The size check keeps the last piece from reusing bytes already consumed. For "/a*a$"
            // on "/a", pos is 2 and 2 < 2+1, so there is no match even though the path ends with
            // "a".
            return path.size() >= pos + piece.size() && path.ends_with(piece);
        }
        const std::size_t at = path.find(piece, pos);
        if (at == std::string_view::npos) return false;
        // The next search starts after this piece, so pieces never overlap.
        pos = at + piece.size();
        rule.remove_prefix(star + 1);
    }
}

// Text that fails to parse is matched as given, so a bare path such as "/private" still works.
std::string matching_path(std::string_view url) {
    auto parsed = crawler::Url::parse(url);
    if (!parsed.ok()) return std::string(url);
    return std::string(parsed.value().path());
}

// Children are unsorted (byte, node index) pairs found by linear search. Nodes are linked by index
// rather than pointer because `nodes` grows during insertion.
void RobotsRules::Trie::insert(std::string_view text, std::size_t index) {
    // Node 0 is the root. It is made on the first insert, so a trie with no rules stays empty and
    // for_each_prefix returns at once.
    if (nodes.empty()) nodes.emplace_back();
    std::uint32_t at = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        auto& next = nodes[at].next;
        const auto it = std::find_if(next.begin(), next.end(),
                                     [c](const auto& e) { return e.first == c; });
        if (it != next.end()) {
            at = it->second;
        } else {
            const auto child = static_cast<std::uint32_t>(nodes.size());
            next.emplace_back(c, child);
            nodes.emplace_back();  // invalidates `next`; it is not used again
            at = child;
        }
    }
    // min keeps the first index when the same plain rule appears twice; "/x" at 2 and at 5 leaves
    // 2.
    nodes[at].rule = std::min(nodes[at].rule, index);
}

template <class F>
void RobotsRules::Trie::for_each_prefix(std::string_view path, F&& f) const {
    if (nodes.empty()) return;
    std::uint32_t at = 0;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        const auto c = static_cast<unsigned char>(path[depth]);
        const auto& next = nodes[at].next;
        const auto it = std::find_if(next.begin(), next.end(),
                                     [c](const auto& e) { return e.first == c; });
        if (it == next.end()) return;
        at = it->second;
        // depth + 1 is the number of bytes consumed, which equals the length of the rule ending
        // here; callers use it as the match length.
        if (nodes[at].rule != kNone) f(depth + 1, nodes[at].rule);
    }
}

RobotsRules::ByteSet RobotsRules::bytes_of(std::string_view text) {
    ByteSet set{};
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Byte c sets bit c%64 of word c/64. For example, '?' (63) sets bit 63 of word 0, and 'a'
        // (97) sets bit 33 of word 1.
        set[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
    return set;
}

bool RobotsRules::subset(const ByteSet& a, const ByteSet& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A bit in a that is missing from b is a byte the pattern needs but the path lacks.
        if ((a[i] & ~b[i]) != 0) return false;
    }
    return true;
}

namespace {

std::string literal_bytes(std::string_view pattern) {
    if (pattern.ends_with('$')) pattern.remove_suffix(1);
    std::string out;
    for (const char c : pattern) {
        if (c != '*') out += c;
    }
    return out;
}

}  // namespace

void RobotsRules::compile(std::span<const std::string> rules, Trie& plain,
                          std::vector<Pattern>& patterns, std::size_t& root) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string_view r = rules[i];
        // Empty rules are dropped, so they match nothing, just as in rule_matches.
        if (r.empty()) continue;
        // A "/" rule is also inserted into the trie below; root covers paths the trie walk cannot
        // reach.
        if (r == "/") root = std::min(root, i);
        if (is_plain(r)) {
            plain.insert(r, i);
        } else {
            // The pattern keeps a view of rules[i], not a copy.
            patterns.push_back({r, i, bytes_of(literal_bytes(r))});
        }
    }
}

// disallow_ is kept so that an index found in the tables can be turned back into the rule text.
RobotsRules::RobotsRules(std::span<const std::string> disallow, std::span<const std::string> allow)
    : disallow_(disallow) {
    compile(disallow, disallow_plain_, disallow_patterns_, disallow_root_);
    compile(allow, allow_plain_, allow_patterns_, allow_root_);
}

std::optional<std::string_view> RobotsRules::blocking_rule(std::string_view url) const {
    // With no Disallow rule nothing can block, so the URL is not even parsed.
    if (empty()) return std::nullopt;
    return blocking_rule_for_path(matching_path(url));
}

std::optional<std::string_view> RobotsRules::blocking_rule_for_path(std::string_view path) const {
    if (empty()) return std::nullopt;

    ByteSet path_bytes{};
    // The path's byte set is built only when some wildcard pattern will test against it.
    if (!allow_patterns_.empty() || !disallow_patterns_.empty()) path_bytes = bytes_of(path);

    // Length of the longest matching Allow rule; a Disallow rule blocks only
    // when it is strictly longer.
    std::size_t allow_len = 0;
    // "/" matches every path with length 1, which sets the floor before the trie walk.
    if (allow_root_ != kNone) allow_len = 1;
    allow_plain_.for_each_prefix(path, [&](std::size_t depth, std::size_t) {
        allow_len = std::max(allow_len, depth);
    });
    for (const Pattern& p : allow_patterns_) {
        // Cheap tests come first: only a longer pattern can raise allow_len, and the byte-set test
        // rejects most non-matches before any scan. The length is that of the rule text, "*" and
        // "$" included.
        if (p.text.size() > allow_len && subset(p.bytes, path_bytes) && rule_matches(p.text, path)) {
            allow_len = p.text.size();
        }
    }

    std::size_t best = kNone;
    // Allow "/" with Disallow "/" leaves the path allowed, because 1 > 1 fails and the tie goes to
    // Allow.
    if (disallow_root_ != kNone && 1 > allow_len) best = disallow_root_;
    disallow_plain_.for_each_prefix(path, [&](std::size_t depth, std::size_t index) {
        // Among Disallow rules longer than allow_len, the smallest list index wins, not the
        // longest rule. Example: with Allow "/a", Disallow "/ab" at index 3 and "/abc" at index 1,
        // path "/abcd" reports "/abc".
        if (depth > allow_len) best = std::min(best, index);
    });
    for (const Pattern& p : disallow_patterns_) {
        // p.index < best skips, before any matching work, patterns that could not change the
        // answer.
        if (p.index < best && p.text.size() > allow_len && subset(p.bytes, path_bytes) &&
            rule_matches(p.text, path)) {
            best = p.index;
        }
    }
    if (best == kNone) return std::nullopt;
    // best indexes the same Disallow list that compile numbered, so the view points into the
    // caller's rule text.
    return std::string_view(disallow_[best]);
}

}  // namespace audit::sitemap
