/*
 * Tests saving audit snapshots as key=value text files in the data folder's "snapshots" directory
 * and loading them back. Tests build snapshots, write them with app::write_snapshot_file, and read
 * them with app::load_snapshots, or hand text straight to app::parse_snapshot. The cases cover the
 * exact file text, round trips of fixed and random texts, how keys and numbers are parsed, which
 * directory entries load and in what order, skipping FIFOs and oversized files, distinct ids for
 * saves made in the same second, and failed saves leaving nothing behind.
 */
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "app/snapshots.h"
#include "common/files.h"
#include "common/text.h"
#include "data_env.h"

namespace {

namespace fs = std::filesystem;
using app_test::DataEnv;

// The fixture gives each test its own data folder. folder() is where write_snapshot_file puts its
// files, and tests also add or remove entries there by hand.
class Snapshots : public DataEnv {
protected:
    fs::path folder() const { return data_dir() / "snapshots"; }
};

// A fully filled snapshot. The four counts are all different, so two swapped fields would show in
// the file text. broken_urls holds one URL twice to check that duplicates survive as two lines.
app::AuditSnapshot sample() {
    app::AuditSnapshot s;
    s.id = "snap_1700000000";
    s.label = "example.com \xE2\x80\x94 Score 87/100 (12 pages)";
    s.url = "https://example.com";
    s.health_score = 87;
    s.pages_crawled = 12;
    s.broken_count = 2;
    s.redirect_count = 3;
    s.meta_issues = 4;
    s.image_issues = 5;
    s.broken_urls = {"https://example.com/a", "https://example.com/a"};
    return s;
}

// The id is not written into the text. The order is label, url, the six numbers, then one
// broken_url line per entry.
TEST_F(Snapshots, FileTextIsByteExact) {
    app::AuditSnapshot s = sample();
    EXPECT_EQ(app::snapshot_file_text(s),
              "label=example.com \xE2\x80\x94 Score 87/100 (12 pages)\n"
              "url=https://example.com\n"
              "health_score=87\n"
              "pages_crawled=12\n"
              "broken_count=2\n"
              "redirect_count=3\n"
              "meta_issues=4\n"
              "image_issues=5\n"
              "broken_url=https://example.com/a\n"
              "broken_url=https://example.com/a\n");

    // No broken URLs: eight lines. Line feeds in values become spaces.
    s.broken_urls.clear();
    // Written raw, this line feed would start a line of its own beginning "label=". Turning it
    // into a space keeps the count at eight lines and adds no key.
    s.url = "https://x.example/\nlabel=evil";
    const std::string text = app::snapshot_file_text(s);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    EXPECT_NE(text.find("url=https://x.example/ label=evil\n"), std::string::npos);
}

// The file is named after the id plus ".orvane". The text holds no id, so a loaded snapshot that
// equals s has its id back from the file name.
TEST_F(Snapshots, WriteThenLoadRoundTrips) {
    app::AuditSnapshot s = sample();
    ASSERT_TRUE(app::write_snapshot_file(s));
    EXPECT_TRUE(fs::is_regular_file(folder() / "snap_1700000000.orvane"));
    const auto loaded = app::load_snapshots();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], s);
}

// What a text becomes in the file: one line of valid UTF-8.
std::string stored_form(const std::string& text) {
    // Replacement is byte for byte, so "\r\n" becomes two spaces. For example "a\r\nlabel=x" is
    // stored as "a  label=x".
    std::string out = text::sanitize_utf8(text);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// Only the texts change. The id and the numbers come back from a load as they were written.
app::AuditSnapshot stored_form(app::AuditSnapshot s) {
    s.label = stored_form(s.label);
    s.url = stored_form(s.url);
    for (auto& u : s.broken_urls) u = stored_form(u);
    return s;
}

TEST_F(Snapshots, LineBreaksInValuesReadBackAsSpaces) {
    const struct {
        const char* name;
        std::string url;
        std::string want;
    } cases[] = {
        {"carriage return alone (the snapshot used to vanish)", "\r", " "},
        {"carriage return at the end", "https://a.example/\r", "https://a.example/ "},
        {"CRLF inside", "a\r\nlabel=x", "a  label=x"},
        {"line feed", "a\nb", "a b"},
    };
    // Each case starts from an empty folder, so load_snapshots sees only this case's file. The url
    // and the one broken URL carry the same text so both paths are checked. A lone "\r" is stored
    // as " ", which is not empty, so the snapshot still loads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        app::AuditSnapshot s = sample();
        s.url = c.url;
        s.broken_urls = {c.url};
        ASSERT_TRUE(app::write_snapshot_file(s));
        const auto loaded = app::load_snapshots();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].url, c.want);
        EXPECT_EQ(loaded[0].broken_urls, std::vector<std::string>{c.want});
    }
}

// Save-then-load gives back the snapshot, for arbitrary field texts: exactly
// when the texts are one line of UTF-8, else in their stored form.
TEST_F(Snapshots, SaveThenLoadRoundTripsArbitraryTexts) {
    // A fixed seed makes every run use the same texts, so a failure can be repeated.
    std::mt19937 rng(20240611);
    // The pieces mix plain ASCII, text that looks like the file's keys or separators, line breaks,
    // multi-byte sequences, bytes that are not valid UTF-8 on their own, and format specifiers.
    const std::vector<std::string> pieces = {
        "a", "Z", "0", " ", "=", "==", "\t", std::string(1, '\0'), "\r", "\n", "\r\n",
        "\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\xE2\x80",
        "label=", "url=", "broken_url=", "https://x.example/p?q=1#f", "%s%n", "##"};
    // text() joins 0 to 8 random pieces. In clean mode it drops any piece with a line break or
    // invalid UTF-8, so the result is already in its stored form.
    auto text = [&](bool clean) {
        std::string out;
        const int n = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int i = 0; i < n; ++i) {
            const std::string& p = pieces[rng() % pieces.size()];
            if (clean && (p.find_first_of("\r\n") != std::string::npos || !text::is_valid_utf8(p)))
                continue;
            out += p;
        }
        return out;
    };
    // These are boundary values. health_score is cast to a byte, so 4294967295 becomes 255 and
    // 4294967296 becomes 0. The other counts keep the full 64-bit value.
    const std::uint64_t numbers[] = {0, 1, 9, 10, 255, 4294967295u, 4294967296u, UINT64_MAX};
    auto number = [&] { return numbers[rng() % std::size(numbers)]; };

    std::vector<app::AuditSnapshot> written;
    // Even i gives clean texts. Every i gets its own id, and so its own file.
    for (int i = 0; i < 400; ++i) {
        const bool clean = i % 2 == 0;
        app::AuditSnapshot s;
        s.id = app::snapshot_id_for(1000000000 + i);
        s.label = text(clean);
        s.url = text(clean);
        // Appending "u" keeps most urls non-empty. About one in eight keeps the raw text, which
        // may be empty, and such a snapshot is not loaded.
        if (rng() % 8 != 0) s.url += "u";  // mostly kept; an empty url is skipped
        s.health_score = static_cast<std::uint8_t>(number());
        s.pages_crawled = number();
        s.broken_count = number();
        s.redirect_count = number();
        s.meta_issues = number();
        s.image_issues = number();
        for (int k = rng() % 4; k > 0; --k) s.broken_urls.push_back(text(clean));
        ASSERT_TRUE(app::write_snapshot_file(s));
        written.push_back(s);
    }

    const auto loaded = app::load_snapshots();
    std::size_t next = 0;
    // load_snapshots returns newest id first, so the written list is walked backwards to match it
    // one by one.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {  // newest id first
        const app::AuditSnapshot want = stored_form(*it);
        SCOPED_TRACE(want.id);
        if (want.url.empty()) continue;
        ASSERT_LT(next, loaded.size());
        EXPECT_EQ(loaded[next], want);
        // The last digit of the id is taken as i's parity. Even ids were built from clean texts,
        // which must come back byte for byte, not only in stored form.
        if ((it->id.back() - '0') % 2 == 0) {
            EXPECT_EQ(loaded[next], *it);  // clean texts: exact
        }
        ++next;
    }
    // Every loaded snapshot was matched to one that was written, and no extra ones were loaded.
    EXPECT_EQ(next, loaded.size());
}

TEST_F(Snapshots, ParsesKeysNumbersAndLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::uint8_t score;
        std::uint64_t pages;
    };
    const std::vector<Case> cases = {
        {"plain", "url=u\nhealth_score=150\npages_crawled=7\n", 150, 7},
        {"u8 overflow gives 0", "url=u\nhealth_score=256\n", 0, 0},
        {"leading plus", "url=u\nhealth_score=+7\npages_crawled=+0\n", 7, 0},
        {"leading space", "url=u\nhealth_score= 7\n", 0, 0},
        {"minus sign", "url=u\npages_crawled=-1\n", 0, 0},
        {"empty value", "url=u\nhealth_score=\n", 0, 0},
        {"u64 max", "url=u\npages_crawled=18446744073709551615\n", 0, UINT64_MAX},
        {"above u64", "url=u\npages_crawled=18446744073709551616\n", 0, 0},
        {"bad later value resets", "url=u\nhealth_score=9\nhealth_score=x\n", 0, 0},
        {"CRLF", "url=u\r\nhealth_score=42\r\npages_crawled=3\r\n", 42, 3},
        {"key with a space is unknown", "url=u\nhealth_score =5\n", 0, 0},
        {"keys are case-sensitive", "url=u\nHEALTH_SCORE=5\n", 0, 0},
        {"no final newline", "url=u\npages_crawled=11", 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has "url=u", so parsing succeeds. A number that is missing or refused reads
        // as 0. For example "health_score=256" gives 0, and a later bad value replaces an earlier
        // good one.
        const auto s = app::parse_snapshot("snap_1", c.text);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->url, "u");
        EXPECT_EQ(s->health_score, c.score);
        EXPECT_EQ(s->pages_crawled, c.pages);
    }

    // Values keep everything after the first "=", untrimmed; the last label
    // and url win; empty broken URLs are kept.
    const auto s = app::parse_snapshot(
        "id", "label=a\nlabel= b=c \nurl=x\nno equals sign\nbroken_url=\nbroken_url=q\nother=1\n");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->label, " b=c ");
    EXPECT_EQ(s->broken_urls, (std::vector<std::string>{"", "q"}));

    // Without a url line there is no snapshot. A later empty url overrides the earlier one and
    // also yields none.
    EXPECT_FALSE(app::parse_snapshot("id", "label=x\nhealth_score=1\n").has_value());
    EXPECT_FALSE(app::parse_snapshot("id", "url=x\nurl=\n").has_value());
}

// Only regular files named exactly "<non-empty id>.orvane" that hold a url and valid UTF-8 are
// loaded. Ids sort as text, descending: "zzz" comes before "snap_…", and "my.snap" comes last
// because 'm' is below 's'.
TEST_F(Snapshots, LoadFiltersNamesAndSortsByIdDescending) {
    write(folder() / "snap_1700000001.orvane", "url=b\n");
    write(folder() / "snap_1700000003.orvane", "url=c\n");
    write(folder() / "snap_1600000000.orvane", "url=a\n");
    write(folder() / "zzz.orvane", "url=z\n");              // sorts first as text
    write(folder() / "my.snap.orvane", "url=d\n");          // id keeps the inner dot
    write(folder() / "snap_1800000000.ORVANE", "url=x\n");  // extension is case-sensitive
    write(folder() / ".orvane", "url=x\n");                 // no extension
    write(folder() / "snap_1800000001.txt", "url=x\n");
    write(folder() / "snap_1800000002.orvane", "label=no url\n");
    write(folder() / "snap_1800000003.orvane", "url=x\n\xFF");  // not UTF-8
    fs::create_directories(folder() / "snap_1800000004.orvane");  // a folder

    std::vector<std::string> ids;
    for (const auto& s : app::load_snapshots()) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"zzz", "snap_1700000003", "snap_1700000001",
                                             "snap_1600000000", "my.snap"}));
}

TEST_F(Snapshots, FifoAndOversizedFilesAreSkippedNotRead) {
    fs::create_directories(folder());
    // This creates a named pipe. Opening it for reading would wait for a writer, so the loader
    // must not open it.
    ASSERT_EQ(::mkfifo((folder() / "snap_1900000000.orvane").c_str(), 0600), 0);
    std::string big = "url=big\n";
    // A "url=big" header plus 16 MiB of padding makes a file that is longer than 16 MiB.
    big.append(16u << 20, 'x');
    write(folder() / "snap_1900000001.orvane", big);
    write(folder() / "snap_1000000000.orvane", "url=ok\n");
    // Must return (a FIFO read would block) and keep only the ordinary file.
    const auto loaded = app::load_snapshots();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].url, "ok");
}

// write_snapshot_file updates the id of the snapshot it is given. All three start with the same
// id, so the second and third get "_2" and "_3". As text, "snap_1700000000_3" sorts above "_2",
// which sorts above the bare id.
TEST_F(Snapshots, TwoSavesInOneSecondGetDistinctFiles) {
    app::AuditSnapshot first = sample();
    app::AuditSnapshot second = sample();
    second.url = "https://second.example";
    app::AuditSnapshot third = sample();
    third.url = "https://third.example";
    ASSERT_TRUE(app::write_snapshot_file(first));
    ASSERT_TRUE(app::write_snapshot_file(second));
    ASSERT_TRUE(app::write_snapshot_file(third));
    EXPECT_EQ(first.id, "snap_1700000000");
    EXPECT_EQ(second.id, "snap_1700000000_2");
    EXPECT_EQ(third.id, "snap_1700000000_3");

    const auto loaded = app::load_snapshots();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], third);  // newest first
    EXPECT_EQ(loaded[2], first);

    // A later second still sorts above them all.
    app::AuditSnapshot later = sample();
    // "snap_1700000001" sorts above "snap_1700000000_3" because of its final '1' against '0'.
    later.id = app::snapshot_id_for(1700000001);
    ASSERT_TRUE(app::write_snapshot_file(later));
    EXPECT_EQ(app::load_snapshots().front().id, "snap_1700000001");
}

TEST_F(Snapshots, FailuresWriteNothingAndReportFalse) {
    app::AuditSnapshot s = sample();
    // The hook fails only the "rename" step, with EIO. The empty folder afterwards shows that the
    // data written before the rename was removed. The id keeps its first free value.
    common::set_write_fault_hook([](std::string_view step) { return step == "rename" ? EIO : 0; });
    EXPECT_FALSE(app::write_snapshot_file(s));
    common::set_write_fault_hook(nullptr);
    EXPECT_EQ(s.id, "snap_1700000000");
    EXPECT_TRUE(fs::is_empty(folder()));  // no partial or temporary file

    // The folder cannot be created (a file is in the way).
    fs::remove_all(data_dir());
    // A regular file where the folder should be makes both saving and loading fail.
    write(data_dir() / "snapshots", "not a folder");
    EXPECT_FALSE(app::write_snapshot_file(s));
    EXPECT_TRUE(app::load_snapshots().empty());

    ::unsetenv("HOME");
    // With HOME unset, saving reports false and loading gives an empty list.
    EXPECT_FALSE(app::write_snapshot_file(s));
    EXPECT_TRUE(app::load_snapshots().empty());
}

}  // namespace
