/*
 * Tests the recent-URL list. They cover how the data folder follows LOCALAPPDATA and HOME, how a
 * hand-edited file is parsed, and how a save puts a URL first, drops case-insensitive copies and
 * keeps ten. They also cover how unreadable files and failed writes are handled. Each test works
 * in DataEnv's data_dir() through its read and write helpers.
 */
#include <sys/stat.h>

#include <cerrno>

#include "app/app_data.h"
#include "common/files.h"
#include "data_env.h"

namespace {

namespace fs = std::filesystem;
using app_test::DataEnv;

class RecentUrls : public DataEnv {};

TEST_F(RecentUrls, DataFolderFollowsTheEnvironment) {
    ASSERT_TRUE(app::app_data_dir().has_value());
    EXPECT_EQ(*app::app_data_dir(), data_dir());

    ::setenv("LOCALAPPDATA", (root_ / "local").c_str(), 1);
    // When LOCALAPPDATA is set it wins, and the folder name is appended to it.
    EXPECT_EQ(*app::app_data_dir(), root_ / "local" / "OrvaneCrawlmere");

    // Set but empty still wins over HOME: a folder relative to the working
    // directory.
    ::setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(*app::app_data_dir(), fs::path("OrvaneCrawlmere"));

    ::unsetenv("LOCALAPPDATA");
    ::unsetenv("HOME");
    // With neither variable set no folder exists at all, so every caller must handle nullopt.
    EXPECT_FALSE(app::app_data_dir().has_value());
}

TEST_F(RecentUrls, ParsesHandEditedFiles) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"last line without newline", "a\nb", {"a", "b"}},
        {"CRLF, blanks and indentation", "  https://a.example/ \r\n\r\n\t\nb\r\n", {"https://a.example/", "b"}},
        {"unicode white space is trimmed", "\xC2\xA0x\xE2\x80\x83\n", {"x"}},
        {"duplicates and non-URLs kept", "dup\nDUP\ndup\nnot a url", {"dup", "DUP", "dup", "not a url"}},
        {"first ten non-blank lines", "1\n\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::parse_recent_urls(c.text), c.want);
    }
}

TEST_F(RecentUrls, SaveKeepsTenNewestFirstWithoutCaseDuplicates) {
    std::vector<std::string> list;
    for (int i = 1; i <= 11; ++i) app::save_recent_url(list, "https://site" + std::to_string(i) + ".example");
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "https://site11.example");
    // Eleven saves leave ten entries: site1, saved first, fell off the end.
    EXPECT_EQ(list.back(), "https://site2.example");  // the oldest was dropped

    // The upper-case spelling replaces the stored lower-case site5 and moves to the front. The
    // count of entries holding "5" proves that only one copy remains.
    app::save_recent_url(list, "HTTPS://SITE5.EXAMPLE");
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "HTTPS://SITE5.EXAMPLE");
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const std::string& s) { return s.find("5") != std::string::npos; }),
              1);

    // The file holds the list joined by "\n", no newline after the last.
    const std::string file = read(data_dir() / "recent_urls.txt");
    EXPECT_EQ(file.substr(0, file.find('\n')), "HTTPS://SITE5.EXAMPLE");
    EXPECT_NE(file.back(), '\n');
    EXPECT_EQ(app::load_recent_urls(), list);
}

TEST_F(RecentUrls, SaveRemovesEveryCaseInsensitiveCopyButNotOtherLetters) {
    std::vector<std::string> list = {"https://a.example", "x", "HTTPS://A.EXAMPLE"};
    // Both case variants go, "x" keeps its place, and the new spelling goes first.
    app::save_recent_url(list, "https://A.example");
    EXPECT_EQ(list, (std::vector<std::string>{"https://A.example", "x"}));

    // Only ASCII letters fold: "É" and "é" stay distinct entries.
    list = {"https://caf\xC3\xA9.example"};
    app::save_recent_url(list, "https://caf\xC3\x89.example");
    // The two URLs differ in a non-ASCII byte, which isn't folded, so both entries stay.
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(RecentUrls, UnreadableFilesLoadAsEmpty) {
    const fs::path file = data_dir() / "recent_urls.txt";
    EXPECT_TRUE(app::load_recent_urls().empty());  // no folder yet

    write(file, "https://ok.example\n\xFF\xFE");
    // The first line is valid, but the one bad byte rejects the whole file.
    EXPECT_TRUE(app::load_recent_urls().empty());  // not UTF-8

    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(app::load_recent_urls().empty());  // a FIFO is not opened for reading
    fs::remove(file);

    // One byte over the cap is enough to refuse the file.
    std::string big(app::kMaxDataFileBytes + 1, 'a');
    write(file, big);
    EXPECT_TRUE(app::load_recent_urls().empty());  // over the size cap

    // The next save replaces the bad file with a valid one.
    std::vector<std::string> list;
    // The save starts from an empty list in memory, so the file ends up holding only the new URL.
    app::save_recent_url(list, "https://new.example");
    EXPECT_EQ(read(file), "https://new.example");
}

TEST_F(RecentUrls, FailedWriteKeepsOldFileAndTheListInMemory) {
    std::vector<std::string> list;
    app::save_recent_url(list, "https://old.example");
    // The hook fails only the "write" step, with ENOSPC. The old file stays unchanged, while the
    // list in memory still gains the new URL.
    common::set_write_fault_hook([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
    app::save_recent_url(list, "https://new.example");
    common::set_write_fault_hook(nullptr);
    EXPECT_EQ(list.front(), "https://new.example");
    EXPECT_EQ(read(data_dir() / "recent_urls.txt"), "https://old.example");
}

TEST_F(RecentUrls, WithoutFolderTheListStillWorks) {
    ::unsetenv("HOME");
    std::vector<std::string> list;
    app::save_recent_url(list, "https://a.example");
    EXPECT_EQ(list, std::vector<std::string>{"https://a.example"});
    EXPECT_TRUE(app::load_recent_urls().empty());
    EXPECT_FALSE(fs::exists(data_dir()));
}

}  // namespace
