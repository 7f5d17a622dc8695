// The line index of the read-only text view: where lines start, which line
// holds an offset, how wide the widest line is, and which part of a
// selection falls on a line.
#include "views/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/sitemap/sitemap.h"

namespace {

using Starts = std::vector<std::size_t>;

// Each case pins both the start offsets and the text of every line. A line feed always opens a new
// line at the byte after it, so n line feeds give n+1 lines, and only the line feed itself is left
// out of a line's text. For example, "ab\ncd\n" has starts 0, 3 and 6, and its last line is empty.
TEST(IndexLines, LinesAsATextFieldCountsThem) {
    struct Case {
        const char* name;
        std::string text;
        Starts starts;
        std::vector<std::string> lines;
    };
    // The NUL case builds both strings with an explicit length, so the zero byte stays inside them
    // instead of ending the literal. That byte still counts, which puts the second line at offset
    // 4.
    const Case cases[] = {
        {"empty text is one empty line", "", {0}, {""}},
        {"no final line feed", "ab\ncd", {0, 3}, {"ab", "cd"}},
        {"final line feed gives an empty last line", "ab\ncd\n", {0, 3, 6}, {"ab", "cd", ""}},
        {"empty lines", "\n\nx", {0, 1, 2}, {"", "", "x"}},
        {"carriage return stays in the line", "a\r\nb", {0, 3}, {"a\r", "b"}},
        {"a NUL byte is a character like any other", std::string("a\0b\nc", 5), {0, 4},
         {std::string("a\0b", 3), "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const views::TextLines t = views::index_lines(c.text);
        EXPECT_EQ(t.starts, c.starts);
        ASSERT_EQ(t.count(), c.lines.size());
        // line() is handed the same text the index was built from. The count is asserted first, so
        // this loop never reads past c.lines.
        for (std::size_t i = 0; i < t.count(); ++i) EXPECT_EQ(t.line(c.text, i), c.lines[i]);
    }
}

// Width is counted in columns, not bytes. In these cases a tab counts four, each code point one, a
// carriage return none, and a byte that is not valid UTF-8 one. For example, "abcde\n\t\t" has
// widths 5 and 8, so 8 wins.
TEST(IndexLines, WidestLineInColumns) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t widest;
    };
    const Case cases[] = {
        {"bytes of ASCII", "abc\nabcdef\nab", 6},
        {"a later, longer line wins", "a\nab\nabc\nabcd", 4},
        {"a tab is four columns", "abcde\n\tx", 5},
        {"... and can make a short line the widest", "abcde\n\t\t", 8},
        {"code points, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\nabcd", 4},  // ééé
        {"a carriage return takes no room", "abc\r\nab", 3},
        {"an invalid byte is one character", "\xFF\xFF\nx", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::index_lines(c.text).widest, c.widest);
    }
}

TEST(IndexLines, LineOfAnOffset) {
    const std::string text = "ab\n\ncd\n";
    const views::TextLines t = views::index_lines(text);  // lines at 0, 3, 4, 7
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {2, 0}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {100, 3}};
    for (const auto& [offset, line] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(t.line_of(offset), line);
    }
}

// This is a round trip over a generated document of 300 pages. Joining the indexed lines with line
// feeds must rebuild the XML exactly, which fails if a byte is lost or counted twice between
// lines.
TEST(IndexLines, GeneratedSitemapLinesJoinBackToTheText) {
    std::vector<crawler::CrawledPage> pages(300);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // i % 7 puts 0 to 6 extra characters in each path, so line lengths vary. The query's &
        // must come out escaped in the XML.
        pages[i].url = "https://shop.example/p/" + std::string(i % 7, 'x') + std::to_string(i) + "?a=1&b=2";
        pages[i].status = 200;
    }
    const std::string xml = audit::sitemap::generate_sitemap_xml(pages);
    const views::TextLines t = views::index_lines(xml);
    std::string joined;
    for (std::size_t i = 0; i < t.count(); ++i) {
        // A line feed goes only between lines. A final line feed in the XML is therefore rebuilt
        // from the empty last line the index gives it.
        if (i > 0) joined += '\n';
        joined += t.line(xml, i);
    }
    EXPECT_EQ(joined, xml);
}

// The selection is the half-open byte range [begin, end) and the line spans [10, 14). The result
// clips the selection to the line. through_end is set only when byte 14, the line feed, is
// selected. That is why 2..10 misses the line, while 14..15 touches it with an empty range.
TEST(SelectOnLine, PartOfASelectionOnOneLine) {
    // The line "abcd" at bytes 10..14; its line feed is byte 14.
    struct Case {
        const char* name;
        std::size_t begin, end;
        bool touches;
        std::size_t want_begin, want_end;
        bool through_end;
    };
    const Case cases[] = {
        {"nothing selected", 12, 12, false, 0, 0, false},
        {"inside the line", 11, 13, true, 11, 13, false},
        {"from before the line into it", 2, 12, true, 10, 12, false},
        {"ending where the line starts", 2, 10, false, 0, 0, false},
        {"from the line on past its end", 12, 20, true, 12, 14, true},
        {"only its line feed", 14, 15, true, 14, 14, true},
        {"starting after the line", 15, 20, false, 0, 0, false},
        {"over the whole line", 0, 30, true, 10, 14, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the line's start and end, then the selection's begin and end.
        const auto s = views::select_on_line(10, 14, c.begin, c.end);
        ASSERT_EQ(s.has_value(), c.touches);
        if (!s) continue;
        EXPECT_EQ(s->begin, c.want_begin);
        EXPECT_EQ(s->end, c.want_end);
        EXPECT_EQ(s->through_end, c.through_end);
    }
    // An empty line is marked when its line feed is in the selection.
    EXPECT_TRUE(views::select_on_line(5, 5, 0, 6).has_value());
    // The empty line at byte 5 is touched by 0..6, which covers its line feed. It is not touched
    // by 0..5, which ends just before it.
    EXPECT_FALSE(views::select_on_line(5, 5, 0, 5).has_value());
}

}  // namespace
