#pragma once
// What the fuzz targets share: a property check that stops the run (libFuzzer
// then keeps the input as a crash reproducer) and the split of one input into
// the several texts a target reads.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

[[noreturn]] inline void property_failed(const char* what, std::string_view detail, const char* file,
                                         int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    if (!detail.empty()) {
        std::fprintf(stderr, "  with: \"");
        for (const char c : detail) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
                std::fputc(b, stderr);
            } else {
                std::fprintf(stderr, "\\x%02X", b);
            }
        }
        std::fprintf(stderr, "\"\n");
    }
    std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The texts between separator bytes; a missing part is empty.
inline std::vector<std::string_view> split(std::string_view s, char separator, std::size_t parts) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const std::size_t at = s.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(s.substr(0, at));
        s.remove_prefix(at + 1);
    }
    out.push_back(s);
    out.resize(parts);
    return out;
}

}  // namespace fuzz

// Checks a property; `detail` (anything convertible to string_view) is
// printed escaped when it fails.
#define FUZZ_CHECK(cond, detail) \
    ((cond) ? (void)0 : ::fuzz::property_failed(#cond, (detail), __FILE__, __LINE__))
