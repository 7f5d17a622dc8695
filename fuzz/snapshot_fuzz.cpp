// Snapshot files: reading any text, and writing any snapshot then reading it
// back. Input: a snapshot file text; the same bytes also build a snapshot
// (numbers and the count of broken URLs, NUL label NUL url NUL broken URLs
// separated by NUL).
//
// Properties: the text written for any snapshot is valid UTF-8 (the loader
// skips files that are not) and reads back to a snapshot exactly when the
// URL is not empty; that snapshot writes the same text again; and a snapshot
// whose texts are valid UTF-8 without line breaks reads back unchanged.

#include <cstring>
#include <string>

#include "app/snapshots.h"
#include "common/text.h"
#include "fuzz_support.h"

namespace {

bool plain_text(std::string_view s) {
    return text::is_valid_utf8(s) && s.find_first_of("\r\n") == std::string_view::npos;
}

void check_round_trip(const app::AuditSnapshot& s) {
    const std::string written = app::snapshot_file_text(s);
    FUZZ_CHECK(text::is_valid_utf8(written), written);
    const auto read = app::parse_snapshot(s.id, written);
    FUZZ_CHECK(read.has_value() == !s.url.empty(), written);
    if (!read) return;
    FUZZ_CHECK(app::snapshot_file_text(*read) == written, written);

    bool plain = plain_text(s.label) && plain_text(s.url);
    for (const std::string& u : s.broken_urls) plain = plain && plain_text(u);
    if (plain) FUZZ_CHECK(*read == s, written);
}

template <class T>
T take_number(std::string_view& bytes) {
    T n{};
    const std::size_t k = std::min(sizeof n, bytes.size());
    if (k > 0) std::memcpy(&n, bytes.data(), k);
    bytes.remove_prefix(k);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);

    if (const auto loaded = app::parse_snapshot("snap_1700000000", input)) check_round_trip(*loaded);

    const auto parts = fuzz::split(input, '\0', 64);
    app::AuditSnapshot built;
    built.id = "snap_1700000001";
    std::string_view numbers = parts[0];
    built.health_score = take_number<std::uint8_t>(numbers);
    built.pages_crawled = take_number<std::uint64_t>(numbers);
    built.broken_count = take_number<std::uint64_t>(numbers);
    built.redirect_count = take_number<std::uint64_t>(numbers);
    built.meta_issues = take_number<std::uint64_t>(numbers);
    built.image_issues = take_number<std::uint64_t>(numbers);
    built.label = parts[1];
    built.url = parts[2];
    // Empty broken URLs too: each is a line of its own in the file.
    const std::size_t broken = take_number<std::uint8_t>(numbers) % (parts.size() - 3);
    for (std::size_t i = 0; i < broken; ++i) built.broken_urls.emplace_back(parts[3 + i]);
    check_round_trip(built);
    return 0;
}
