#pragma once
// robots.txt Allow and Disallow rules compiled once for matching many URLs.
// Plain rules (no "*", no final "$") sit in a byte trie, so a path is tested
// against all of them in one walk along its own length; wildcard rules are
// tested one by one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace audit::sitemap {

// Whether one rule matches a path: a case-sensitive prefix test in which "*"
// stands for any run of bytes and a final "$" requires the path to end there.
// An empty rule matches nothing; "/" matches every path, even an empty one.
bool rule_matches(std::string_view rule, std::string_view path);

// The text the rules are matched against: the path of an absolute URL, without
// query and fragment; the whole text when it is not an absolute URL.
std::string matching_path(std::string_view url);

class RobotsRules {
public:
    RobotsRules() = default;
    // Keeps views of the rule texts: both lists must outlive this object.
    RobotsRules(std::span<const std::string> disallow, std::span<const std::string> allow);

    bool empty() const { return disallow_.empty(); }

    // The Disallow rule that blocks the URL, or none (see
    // sitemap::url_matches_disallow for the precedence).
    std::optional<std::string_view> blocking_rule(std::string_view url) const;
    std::optional<std::string_view> blocking_rule_for_path(std::string_view path) const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A byte trie of plain rules; `rule` is the smallest list index of a rule
    // ending at the node, kNone when none does.
    struct Trie {
        struct Node {
            std::vector<std::pair<unsigned char, std::uint32_t>> next;
            std::size_t rule = kNone;
        };
        std::vector<Node> nodes;
        void insert(std::string_view text, std::size_t index);
        // Calls f(depth, rule index) for every rule that is a prefix of path.
        template <class F>
        void for_each_prefix(std::string_view path, F&& f) const;
    };

    // The bytes a text contains, one bit each: a pattern whose literal bytes
    // are not all in the path cannot match it, which settles most wildcard
    // rules (such as "/*?sort=") without scanning the path.
    using ByteSet = std::array<std::uint64_t, 4>;
    static ByteSet bytes_of(std::string_view text);
    static bool subset(const ByteSet& a, const ByteSet& b);

    struct Pattern {
        std::string_view text;
        std::size_t index;
        ByteSet bytes;  // literal bytes, without "*" and the final "$"
    };

    // Sorts one rule list into its trie and its wildcard patterns; `root`
    // becomes the smallest index of a "/" rule.
    static void compile(std::span<const std::string> rules, Trie& plain,
                        std::vector<Pattern>& patterns, std::size_t& root);

    std::span<const std::string> disallow_;
    Trie disallow_plain_;
    std::vector<Pattern> disallow_patterns_;
    Trie allow_plain_;
    std::vector<Pattern> allow_patterns_;
    // Index of the first "/" rule, kNone without one: "/" matches every
    // path, also those the trie walk cannot reach (empty, or not starting
    // with "/").
    std::size_t disallow_root_ = kNone;
    std::size_t allow_root_ = kNone;
};

}  // namespace audit::sitemap
