// The headless_scan tool on a small local site: the files it writes, what it
// prints and its exit codes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Reply;
using testsupport::TestServer;
using Row = std::vector<std::string>;

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Each test gets a folder of its own under the system temp path, named by process id and test
// name, so two runs of the suite at once do not share files; SetUp removes any leftover of that
// name first, and TearDown removes it again.
class HeadlessScanTool : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, so every tool process that run() starts inherits
    // the environment as it stands after this call.
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }
    void SetUp() override {
        // The name joins the pid and the current test's name, for example
        // orvane_headless_4242_ExitCodes; the home subfolder exists so that the HOME given to the
        // tool points at a real, empty folder.
        dir_ = fs::temp_directory_path() /
               ("orvane_headless_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with a HOME of its own; stdout and stderr are files, so
    // neither is a terminal.
    ToolRun run(const std::string& args) {
        // The tool is started through the shell: HOME points at the test's own folder,
        // LOCALAPPDATA is set empty, the binary comes from ORVANE_BINARY_DIR, and stdout and
        // stderr go to two files in the test folder, which run() reads back afterwards.
        const std::string command = "HOME='" + (dir_ / "home").string() + "' LOCALAPPDATA= " +
                                    std::string(ORVANE_BINARY_DIR) + "/tools/headless_scan " + args + " >'" +
                                    (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        // std::system returns a wait status, not the exit code; WIFEXITED is false when the tool
        // ended on a signal, and exit_code then stays -1, a value no normal exit from this tool
        // gives in these tests.
        const int status = std::system(command.c_str());
        ToolRun r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = testsupport::read_file((dir_ / "stdout").string());
        r.err = testsupport::read_file((dir_ / "stderr").string());
        return r;
    }

    // A CSV file as rows of cells (quoted fields, doubled quotes, LF records).
    std::vector<Row> csv(const std::string& name) const {
        // Files are read from the out subfolder, which each test passes to the tool as OUTDIR.
        const std::string text = testsupport::read_file((dir_ / "out" / name).string());
        std::vector<Row> rows;
        Row row;
        std::string cell;
        bool quoted = false;
        // A small state machine: commas and LF end a cell only outside quotes. For example,
        // "a""b",c followed by LF gives the row {a"b, c}. Text after the last LF is never pushed,
        // and a CR stays inside the cell.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                // A doubled quote inside a quoted field adds one quote and skips the second
                // through ++i; a single quote closes the field.
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += text[++i];
                else if (c == '"') quoted = false;
                else cell += c;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                row.push_back(std::move(cell));
                cell.clear();
            } else if (c == '\n') {
                row.push_back(std::move(cell));
                cell.clear();
                rows.push_back(std::move(row));
                row.clear();
            } else {
                cell += c;
            }
        }
        return rows;
    }

    // The cell under the named header of each data row.
    std::vector<std::string> column(const std::string& file, const std::string& header) const {
        // The first row is taken as the header. An empty file gives no cells, and a data row too
        // short to have that column gives "?".
        const auto rows = csv(file);
        std::vector<std::string> out;
        if (rows.empty()) return out;
        std::size_t at = 0;
        while (at < rows[0].size() && rows[0][at] != header) ++at;
        EXPECT_LT(at, rows[0].size()) << header << " in " << file;
        for (std::size_t i = 1; i < rows.size(); ++i) out.push_back(at < rows[i].size() ? rows[i][at] : "?");
        return out;
    }

    fs::path dir_;
};

TEST_F(HeadlessScanTool, WritesEveryExportOfASmallSite) {
    TestServer server;
    const std::string twin = "<title>Twin title used on two pages of this site</title>";
    server.on("/", Reply::html("<html><head><title>Home page of the little test site</title></head><body>"
                               "<a href=\"/a\">a</a><a href=\"/b\">b</a><a href=\"/old\">old</a>"
                               "<a href=\"/missing\">gone</a><img src=\"/logo.png\" width=\"10\" height=\"10\">"
                               "<img src=\"/ok.webp\" alt=\"Fine\" width=\"1\" height=\"1\"></body></html>"));
    server.on("/a", Reply::html("<html><head>" + twin + "</head><body><a href=\"/\">home</a></body></html>"));
    server.on("/b", Reply::html("<html><head>" + twin + "</head><body><a href=\"/\">home</a></body></html>"));
    server.on("/old", Reply::redirect(301, "/b"));
    const std::string base = server.url("/");
    // The live sitemap lists the home page, /a and /missing but not /b, which gives the two
    // cross-check rows expected below.
    Reply live = Reply::html(testsupport::sitemap_doc({base, server.url("/a"), server.url("/missing")}));
    live.content_type = "application/xml";
    server.on("/sitemap.xml", live);

    // Both arguments are single-quoted for the shell that run() starts.
    const ToolRun r = run("'" + base + "' '" + (dir_ / "out").string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The exact summary line. The tool's whole stdout is compared, so any extra output fails this
    // check.
    EXPECT_EQ(r.out, "Scan complete: 5 pages | 4 OK | 1 broken | 1 redirects | 3 meta issues | 1 image issues.\n");
    EXPECT_EQ(r.err, "");  // nothing extra when stderr is not a terminal

    using V = std::vector<std::string>;
    EXPECT_EQ(csv("broken-links.csv"),
              (std::vector<Row>{{"Status", "Broken URL", "Found On (Source Page)"},
                                {"HTTP 404", server.url("/missing"), base}}));
    EXPECT_EQ(column("redirects.csv", "Requested URL"), V{server.url("/old")});
    EXPECT_EQ(column("redirects.csv", "Final Destination URL"), V{server.url("/b")});
    EXPECT_EQ(column("redirects.csv", "Status Chain"), V{"301"});

    // Only the three pages that answer 200 get rows here. /a and /b share the twin title and are
    // "Yes"; the home page has a title of its own and is "No".
    const V pages = column("title-meta-audit.csv", "Page URL");
    ASSERT_EQ(pages.size(), 3u);
    const V dup = column("title-meta-audit.csv", "Duplicate Title");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        EXPECT_EQ(dup[i], pages[i] == base ? "No" : "Yes");
    }
    EXPECT_EQ(column("onpage-audit.csv", "Page URL").size(), 3u);
    EXPECT_EQ(column("speed-urls-security.csv", "Page URL").size(), 3u);
    // /ok.webp has alt text, so /logo.png is the only image with a row.
    EXPECT_EQ(column("image-seo-audit.csv", "Image URL"), V{server.url("/logo.png")});
    EXPECT_EQ(column("image-seo-audit.csv", "Alt Text"), V{"Missing"});
    // Only the header row: this site produces no rows for the WordPress audit.
    EXPECT_EQ(csv("wordpress-seo-audit.csv"), (std::vector<Row>{{"Check", "Status", "Details", "Recommendation"}}));

    // The generated sitemap holds the three healthy pages; the 404 URL and the redirecting /old
    // must not appear anywhere in it.
    const std::string sitemap = testsupport::read_file((dir_ / "out" / "sitemap.xml").string());
    for (const char* path : {"/", "/a", "/b"}) {
        EXPECT_NE(sitemap.find("<loc>" + server.url(path) + "</loc>"), std::string::npos) << path;
    }
    EXPECT_EQ(sitemap.find("missing"), std::string::npos);
    EXPECT_EQ(sitemap.find("/old"), std::string::npos);
    EXPECT_EQ(csv("sitemap-urls.csv")[0], (Row{"URL", "HTTP Status", "Title"}));
    EXPECT_EQ(column("sitemap-urls.csv", "URL").size(), 3u);
    EXPECT_EQ(column("sitemap-urls.csv", "HTTP Status"), (V{"200", "200", "200"}));
    EXPECT_EQ(csv("live-sitemap-crosscheck.csv"),
              (std::vector<Row>{{"Issue Type", "URL", "Details"},
                                {"Broken in Live Sitemap", server.url("/missing"),
                                 "Listed in live sitemap.xml but returned 4xx/5xx or failed."},
                                {"Missing from Live Sitemap", server.url("/b"),
                                 "Healthy 200 OK indexable page not found in live sitemap.xml."}}));
    // A scan from a script leaves the window's recent URLs alone.
    EXPECT_FALSE(fs::exists(dir_ / "home" / ".config"));
}

// Exit code 1 means the tool was run correctly but the scan could not go ahead; exit code 2 means
// a usage error. x.invalid uses the reserved .invalid domain, so it never resolves; none of these
// runs gets as far as a crawl.
TEST_F(HeadlessScanTool, ExitCodes) {
    const std::string out = "'" + (dir_ / "out").string() + "'";
    const ToolRun error = run("'' " + out);
    EXPECT_EQ(error.exit_code, 1);
    EXPECT_EQ(error.out, "Error: Please enter a website URL.\n");
    EXPECT_TRUE(fs::exists(dir_ / "out" / "sitemap.xml"));  // the outputs of what was received: nothing

    // The trailing space separates the URL from whatever argument is appended to it in the list
    // below.
    const std::string url = "http://x.invalid/ ";
    // The cases: no arguments, a URL alone, --max-pages without a value, --user-agent with a stray
    // extra value, an unknown option and an extra positional argument. Every one must print the
    // usage line and exit with 2.
    for (const std::string& args : std::vector<std::string>{"", url, url + out + " --max-pages",
                                                             url + out + " --user-agent 4",
                                                             url + out + " --frobnicate", url + out + " extra"}) {
        SCOPED_TRACE(args);
        const ToolRun bad = run(args);
        EXPECT_EQ(bad.exit_code, 2);
        EXPECT_NE(bad.err.find("usage: headless_scan URL OUTDIR"), std::string::npos) << bad.err;
    }

    // An output folder that cannot be made: reported, before any crawl.
    std::FILE* f = std::fopen((dir_ / "file").c_str(), "w");
    // A plain file now stands where a folder would be needed, so the output folder file/out cannot
    // be created.
    ASSERT_TRUE(f);
    std::fclose(f);
    const ToolRun blocked = run("http://x.invalid/ '" + (dir_ / "file" / "out").string() + "'");
    EXPECT_EQ(blocked.exit_code, 1);
    EXPECT_NE(blocked.err.find("cannot use"), std::string::npos) << blocked.err;
}

}  // namespace
