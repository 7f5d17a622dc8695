/*
 * Builds the meta row of one page. It trims the title, description, Open Graph and Twitter fields,
 * counts the characters and words of the title and description, and grades each against its length
 * rule. dup_title and dup_desc stay false here; a site-wide pass sets them.
 */
#include "audit/audit.h"
#include "common/text.h"

namespace audit {

namespace {

struct LengthRule {
    std::uint64_t min_chars;
    std::uint64_t min_words;
    std::uint64_t max_chars;
};

// Titles need 30-60 characters and at least 3 words; a 45-character, 2-word title is TooShort.
constexpr LengthRule kTitleRule{30, 3, 60};
// Descriptions need 70-160 characters and at least 8 words.
constexpr LengthRule kDescriptionRule{70, 8, 160};

// The short test comes first: a text too long in characters but with too
// few words is too short.
LengthStatus length_status(std::uint64_t chars, std::uint64_t words, const LengthRule& rule) {
    // The text is trimmed before counting, so a title or description of only whitespace counts as
    // Missing.
    if (chars == 0) return LengthStatus::Missing;
    if (chars < rule.min_chars || words < rule.min_words) return LengthStatus::TooShort;
    if (chars > rule.max_chars) return LengthStatus::TooLong;
    return LengthStatus::Ok;
}

}  // namespace

MetaAuditRow audit_page_meta(const crawler::CrawledPage& page) {
    MetaAuditRow row;
    row.url = page.url;

    row.title = text::trim_view(page.title);
    const auto title = text::count_chars_and_words(row.title);
    row.title_chars = title.chars;
    row.title_words = title.words;
    row.title_status = length_status(row.title_chars, row.title_words, kTitleRule);

    row.meta_description = text::trim_view(page.meta_description);
    const auto desc = text::count_chars_and_words(row.meta_description);
    row.desc_chars = desc.chars;
    row.desc_words = desc.words;
    row.desc_status = length_status(row.desc_chars, row.desc_words, kDescriptionRule);

    row.og_title = text::trim_view(page.og_title);
    row.og_description = text::trim_view(page.og_description);
    row.og_image = text::trim_view(page.og_image);
    row.twitter_card = text::trim_view(page.twitter_card);
    return row;
}

}  // namespace audit
