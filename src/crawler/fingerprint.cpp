#include "crawler/fingerprint.h"

#include "common/text.h"

namespace crawler {

namespace {
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
}

void ContentFingerprint::end_word() {
    if (!in_word_) return;
    hash_ = (hash_ ^ 32u) * kFnvPrime;
    ++words_;
    in_word_ = false;
}

void ContentFingerprint::add_text_node(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
                end_word();
                continue;
            }
            in_word_ = true;
            const unsigned char c = (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) hash_ = (hash_ ^ c) * kFnvPrime;
            continue;
        }
        // Non-ASCII: only white space matters; its bytes never enter the hash.
        if (text::is_white_space(text::next_code_point(s, i)))
            end_word();
        else
            in_word_ = true;
    }
    end_word();
}

std::uint64_t ContentFingerprint::value() const {
    if (words_ < kMinFingerprintWords) return 0;
    return hash_ == 0 ? 1 : hash_;
}

}  // namespace crawler
