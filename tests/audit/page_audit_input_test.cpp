// Hostile page records: arbitrary bytes in every text of a page must give
// rows, never a crash, and the rows must keep their basic invariants.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "audit/audit.h"
#include "audit/images/image_audit.h"
#include "audit/wordpress/checks.h"
#include "common/text.h"

namespace {

// Builds hostile test text by joining fragments picked at random from a fixed list, so results mix
// URL syntax, percent signs, whitespace, ASCII letters and bytes above 0x7F.
class HostileText {
public:
    // A fixed seed gives the same sequence on every run, so any failing page can be reproduced.
    explicit HostileText(unsigned seed) : rng_(seed) {}

    // The piece count is drawn from 0 to max_len inclusive, so max_len bounds fragments, not
    // bytes: next(30) can give far more than 30 bytes, and a draw of 0 gives the empty string.
    std::string next(std::size_t max_len) {
        static const std::string pieces[] = {
            "/", ".", "?", "#", "%", "%2", "%20", "_", " ", "\t", "A", "z", "-", "en", "x-default",
            "http://", "https://a.com", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x8B", "\xFF",
            "\xE2\x82", "\xC3", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "wp-content/uploads/",
            "/2024/05/", "?p=", "&p=", "/tag/", ".png", ".JPG", "..", "\\", "@", ":", "[", "]"};
        std::uniform_int_distribution<std::size_t> len(0, max_len);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
        std::string s;
        for (std::size_t n = len(rng_); n > 0; --n) s += pieces[pick(rng_)];
        return s;
    }
    // Draws from the same engine as next(), so adding or reordering calls shifts every later
    // value.
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }

private:
    std::mt19937 rng_;
};

TEST(PageAuditInput, ArbitraryBytesGiveConsistentRows) {
    HostileText gen(20240501);
    std::vector<crawler::CrawledPage> pages;
    for (int round = 0; round < 400; ++round) {
        crawler::CrawledPage page;
        // About half the URLs get a well-formed origin so the checks past the host are reached;
        // the rest are raw fragments that may not parse at all.
        page.url = gen.coin() ? "https://example.com/" + gen.next(30) : gen.next(30);
        page.title = gen.next(20);
        page.meta_description = gen.next(40);
        page.og_title = gen.next(5);
        page.og_description = gen.next(5);
        page.og_image = gen.next(5);
        page.twitter_card = gen.next(3);
        if (gen.coin()) page.canonical = gen.next(20);
        for (int i = 0; i < 6; ++i) page.hreflang.push_back({gen.next(3), gen.next(10)});
        for (int i = 0; i < 6; ++i)
            page.images.push_back({gen.next(15), gen.next(3), gen.coin()});
        page.word_count = static_cast<std::uint64_t>(round);

        // Only invariants are checked here: the title is the trimmed input, its character count
        // never exceeds its byte count, and there are never more description words than
        // characters.
        const auto meta = audit::audit_page_meta(page);
        EXPECT_EQ(meta.title, text::trim(page.title));
        EXPECT_LE(meta.title_chars, meta.title.size());
        EXPECT_LE(meta.desc_words, meta.desc_chars);

        const auto onpage = audit::audit_page_onpage(page);
        // At most two hreflang findings per entry, plus one more.
        EXPECT_LE(onpage.hreflang_issues.size(), 2 * page.hreflang.size() + 1);

        const auto speed = audit::audit_page_speed_url(page, false);
        // The speed audit has five distinct URL messages, each given at most once.
        EXPECT_LE(speed.url_issues.size(), 5u);

        const auto issues = images::audit_page_images(page);
        EXPECT_LE(issues.size(), page.images.size());
        for (const auto& issue : issues) {
            EXPECT_TRUE(issue.legacy_format || issue.missing_alt || issue.missing_dimensions);
            EXPECT_FALSE(issue.recommendation.empty());
        }
        pages.push_back(std::move(page));
    }
    wordpress::WordPressSiteSignals signals;
    signals.is_wordpress = true;
    // With is_wordpress set the list holds the five fixed items plus up to three conditional ones,
    // hence the range 5 to 8.
    const auto checks = wordpress::build_wp_audit_checks(signals, pages);
    EXPECT_GE(checks.size(), 5u);
    EXPECT_LE(checks.size(), 8u);
}

}  // namespace
