/*
 * Tests extract_and_validate_schema, which scans one JSON-LD script block, appends the @type names
 * it finds to a types list and appends validation messages to an errors list. SchemaCollector does
 * the same work across the blocks of a page. A table of cases runs each block against a fresh pair
 * of lists and compares both lists exactly, so the order and wording of messages matter. Separate
 * tests show that a page records each type once but repeats its messages for each block, and that
 * a block of a million nested brackets only yields the usual missing-key messages.
 */
#include "crawler/jsonld.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace crawler {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One table row: the name used as the gtest suffix, the raw block text, and the exact types and
// messages expected after a single call on empty lists.
struct Case {
    const char* name;
    std::string block;
    std::vector<std::string> types;
    std::vector<std::string> errors;
};

// Context member for the start of an object, so each case tests only its own defect; the trailing
// comma means the body must supply at least one more member.
constexpr const char* kCtx = R"("@context":"https://schema.org",)";

// Builds {context,body}; for example, a body of "@type":"Thing" gives one object holding both the
// context and the type.
std::string with_ctx(const std::string& body) { return std::string("{") + kCtx + body + "}"; }

class SchemaCases : public ::testing::TestWithParam<Case> {};

// Each case starts from empty lists, so the expectations are the whole output of one call.
TEST_P(SchemaCases, TypesAndMessages) {
    const Case& c = GetParam();
    std::vector<std::string> types, errors;
    extract_and_validate_schema(c.block, types, errors);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(errors, c.errors);
}

// The expected results describe a textual scanner. Braces and brackets only need to balance in
// count, not in kind. Quoted text is skipped. A malformed block yields only the malformed message.
// A missing @context is reported, but scanning goes on. @type counts only when its value is a
// plain string without a colon, and the value is trimmed. Missing required properties give one
// message per type, listed in the order of the required-property table.
const Case kCases[] = {
    {"whitespace_only", " \n\t\xE2\x80\x83 ", {}, {"Empty JSON-LD <script> block"}},
    {"brackets_in_strings_ignored",
     with_ctx(R"("@type":"Thing","name":"a { [ b \" } ]")"), {"Thing"}, {}},
    {"brace_closed_by_bracket_is_balanced", with_ctx(R"("@type":"Thing","x":{1])"), {"Thing"}, {}},
    {"backslash_outside_string_changes_nothing", with_ctx(R"("@type":"Thing"\)"), {"Thing"}, {}},
    {"close_before_open_is_malformed", R"(}{"@context":"x","@type":"Article"})",
     {}, {"Malformed JSON-LD (unbalanced braces or quotes)"}},
    {"unterminated_string_is_malformed", R"({"@context":"x","@type":"Article})",
     {}, {"Malformed JSON-LD (unbalanced braces or quotes)"}},
    {"unclosed_brace_is_malformed", R"({"@context":"x","@type":"Article")",
     {}, {"Malformed JSON-LD (unbalanced braces or quotes)"}},
    {"missing_context_still_scanned", R"({"@type":"Organization","name":"n","url":"u"})",
     {"Organization"}, {"JSON-LD missing @context"}},
    {"no_type_key", with_ctx(R"("name":"Thing")"), {}, {"JSON-LD missing @type"}},
    {"array_type_alone", with_ctx(R"("@type":["Article","Thing"])"), {}, {"JSON-LD missing @type"}},
    {"array_type_with_plain_type",
     with_ctx(R"("@graph":[{"@type":["A","B"]},{"@type":"WebPage"}])"), {"WebPage"}, {}},
    {"spaces_around_colon_and_name", with_ctx(R"("@type"   :   "  Product  ","name":"x","offers":{})"),
     {"Product"}, {}},
    {"colon_inside_value_gives_no_type", with_ctx(R"("@type":"schema:Thing")"), {},
     {"JSON-LD missing @type"}},
    {"lower_case_type_has_no_requirements", with_ctx(R"("@type":"article")"), {"article"}, {}},
    {"faq_with_main_entity", with_ctx(R"("@type":"FAQPage","mainEntity":[])"), {"FAQPage"}, {}},
    {"faq_without_main_entity", with_ctx(R"("@type":"FAQPage")"), {"FAQPage"},
     {"FAQPage: missing mainEntity"}},
    {"course_lists_missing_in_table_order", with_ctx(R"("@type":"Course","description":"d")"),
     {"Course"}, {"Course: missing name, provider"}},
    {"same_type_twice_in_block_one_message",
     with_ctx(R"("@graph":[{"@type":"Article","headline":"h"},{"@type":"Article"}])"), {"Article"},
     {"Article: missing author, datePublished"}},
    {"nested_url_counts_for_organization",
     with_ctx(R"("@type":"Organization","name":"n","logo":{"@type":"ImageObject","url":"u"})"),
     {"Organization", "ImageObject"}, {}},
    {"types_in_order_with_messages_per_type",
     with_ctx(R"("@graph":[{"@type":"BreadcrumbList"},{"@type":"LocalBusiness","name":"n"}])"),
     {"BreadcrumbList", "LocalBusiness"},
     {"BreadcrumbList: missing itemListElement", "LocalBusiness: missing url"}},
};

// The lambda turns each row's name into the test name, so every name must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(JsonLd, SchemaCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two direct calls on the same lists: the second call finds Article again but does not add it
// twice, while its missing-author message is appended again. SchemaCollector keeps this split
// across add_block calls, and an empty block adds only its empty-block message.
TEST(JsonLd, TypesOncePerPageMessagesPerBlock) {
    std::vector<std::string> types, errors;
    const std::string article = with_ctx(R"("@type":"Article","headline":"h","datePublished":"d")");
    extract_and_validate_schema(article, types, errors);
    extract_and_validate_schema("\n" + article + "\n", types, errors);
    EXPECT_THAT(types, ElementsAre("Article"));
    EXPECT_THAT(errors, ElementsAre("Article: missing author", "Article: missing author"));

    SchemaCollector page;
    page.add_block(article);
    page.add_block(with_ctx(R"("@type":"Article")"));
    page.add_block("");
    EXPECT_THAT(page.types, ElementsAre("Article"));
    EXPECT_THAT(page.errors, ElementsAre("Article: missing author",
                                         "Article: missing headline, author, datePublished",
                                         "Empty JSON-LD <script> block"));
}

// A million opening brackets followed by a million closing ones: the block is balanced, so it is
// not malformed, but it has no @context or @type member and gives exactly those two messages.
TEST(JsonLd, DeepNestingIsOnlyCounted) {
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    std::vector<std::string> types, errors;
    extract_and_validate_schema(deep, types, errors);
    EXPECT_THAT(types, IsEmpty());
    EXPECT_THAT(errors, ElementsAre("JSON-LD missing @context", "JSON-LD missing @type"));
}

}  // namespace
}  // namespace crawler
