#include "crawler/fingerprint.h"

#include <array>

#include "common/text.h"

namespace crawler {

namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// What an ASCII byte does to the fingerprint: ends a word (white space),
// only keeps a word going (punctuation, controls), or enters the hash as
// this lower-case letter or digit. Bytes from 0x80 are kNonAscii: their code
// point decides.
enum : unsigned char { kInWord = 0, kSpace = 1, kNonAscii = 2 };

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        if (b >= 0x80) {
            t[b] = kNonAscii;
        } else if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
            t[b] = kSpace;
        } else if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z')) {
            t[b] = static_cast<unsigned char>(b);
        } else if (b >= 'A' && b <= 'Z') {
            t[b] = static_cast<unsigned char>(b + 32);
        } else {
            t[b] = kInWord;
        }
    }
    return t;
}

constexpr std::array<unsigned char, 256> kClasses = make_classes();

}  // namespace

void ContentFingerprint::end_word() {
    if (!in_word_) return;
    hash_ = (hash_ ^ 32u) * kFnvPrime;
    ++words_;
    in_word_ = false;
}

void ContentFingerprint::add_text_node(std::string_view s) {
    // The state lives in locals while the bytes are read: stores to the
    // members could alias the text and would be redone byte by byte.
    std::uint64_t hash = hash_;
    std::uint64_t words = words_;
    bool in_word = in_word_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = kClasses[bytes[i]];
        bool space = false;
        if (c > kNonAscii) {
            hash = (hash ^ c) * kFnvPrime;
            in_word = true;
            ++i;
            continue;
        }
        if (c == kNonAscii) {
            // Non-ASCII: only white space matters; its bytes never enter the hash.
            space = text::is_white_space(text::next_code_point(s, i));
        } else {
            space = c == kSpace;
            ++i;
        }
        if (!space) {
            in_word = true;
        } else if (in_word) {
            hash = (hash ^ 32u) * kFnvPrime;
            ++words;
            in_word = false;
        }
    }
    hash_ = hash;
    words_ = words;
    in_word_ = in_word;
    end_word();
}

std::uint64_t ContentFingerprint::value() const {
    if (words_ < kMinFingerprintWords) return 0;
    return hash_ == 0 ? 1 : hash_;
}

}  // namespace crawler
