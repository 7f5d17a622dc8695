#pragma once
// Body words of a page and their content fingerprint: FNV-1a 64 over the
// words, each reduced to lower-case ASCII letters and digits and followed by
// one space. Two pages share a fingerprint when their bodies hold the same
// word sequence after dropping case and everything but ASCII letters and
// digits. 0 means "not computed": fewer than kMinFingerprintWords words.

#include <cstdint>
#include <string_view>

namespace crawler {

inline constexpr std::uint64_t kMinFingerprintWords = 25;

class ContentFingerprint {
public:
    // Adds one text node. Nodes are separate: a word never continues from one
    // node into the next (the body text joins them with a space).
    void add_text_node(std::string_view text);

    std::uint64_t word_count() const { return words_; }
    // The fingerprint, or 0 when there are too few words.
    std::uint64_t value() const;

private:
    void end_word();

    std::uint64_t hash_ = 14695981039346656037ull;
    std::uint64_t words_ = 0;
    bool in_word_ = false;
};

}  // namespace crawler
