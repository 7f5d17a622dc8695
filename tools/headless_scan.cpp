// headless_scan: one scan without the window, through the same application
// state, scan start and event intake the window uses (every step of a frame
// but the drawing), then every export the program offers, over the whole
// result lists, into OUTDIR under their default file names.
//
//   headless_scan URL OUTDIR [--max-pages N|unlimited] [--delay MS] [--external]
//                            [--user-agent 0-3] [--exclude "p1, p2"]
//
// Defaults are the window's. While the scan runs, the crawling line is shown
// on stderr, rewritten in place, when stderr is a terminal. The final status
// line goes to stdout. Exits 0 after the scan finished, 1 after an error (the
// crawl's, or an output that could not be written), 2 on bad arguments.

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/app_state.h"
#include "app/export_reports.h"
#include "audit/sitemap/sitemap.h"
#include "common/files.h"
#include "common/text.h"
#include "export/columns.h"
#include "export/csv.h"
#include "export/sitemap_csv.h"
#include "scan_options.h"

namespace {

using app::CrawlmereApp;

// ---- outputs ---------------------------------------------------------------

// One file of OUTDIR: its default file name and how it is written from the
// finished state. Every export of the program has its line here.
struct Output {
    std::string_view file;
    common::Status (*write)(const CrawlmereApp& app, const std::string& path);
};

template <class Rows>
common::Status csv(const std::string& path, const std::vector<std::string>& headers, const Rows& rows) {
    return export_::export_rows_to_csv(path, headers, rows);
}

const Output kOutputs[] = {
    {"title-meta-audit.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::meta_audit_csv_headers(), export_::meta_audit_csv_rows(a.meta_rows));
     }},
    {"onpage-audit.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::onpage_csv_headers(), export_::onpage_csv_rows(a.onpage_rows));
     }},
    {"speed-urls-security.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::speed_url_csv_headers(), export_::speed_url_csv_rows(a.speed_rows));
     }},
    {"image-seo-audit.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::image_audit_csv_headers(), export_::image_audit_csv_rows(a.image_issues));
     }},
    {"broken-links.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::broken_links_csv_headers(), export_::broken_links_csv_rows(a.broken_links));
     }},
    {"redirects.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::redirects_csv_headers(), export_::redirects_csv_rows(a.redirects));
     }},
    {"wordpress-seo-audit.csv",
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::wp_checks_csv_headers(), export_::wp_checks_csv_rows(a.wp_checks));
     }},
    // The workbook and the report are written even for a scan that fetched
    // nothing (the window refuses those), so a script always finds every file.
    {app::kWorkbookFileName, app::write_full_workbook},
    {app::kExecutiveReportFileName, app::write_executive_report},
    // Empty only when no page ever arrived and the scan ended in an error:
    // then it is the document of no pages.
    {"sitemap.xml",
     [](const CrawlmereApp& a, const std::string& p) {
         return common::write_file_atomic(p, a.sitemap_xml.empty() ? sitemap::generate_sitemap_xml(a.pages)
                                                                   : a.sitemap_xml);
     }},
    {export_::kSitemapUrlsCsvFile,
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::sitemap_urls_csv_headers(), export_::sitemap_urls_csv_rows(a.pages));
     }},
    {export_::kLiveCrossCheckCsvFile,
     [](const CrawlmereApp& a, const std::string& p) {
         return csv(p, export_::live_crosscheck_csv_headers(),
                    export_::live_crosscheck_csv_rows(a.sitemap_findings));
     }},
};

// ---- arguments --------------------------------------------------------------

struct Options {
    std::string url;
    std::string outdir;
    tools::ScanOptions scan;
};

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr,
                 "headless_scan: %s\n"
                 "usage: headless_scan URL OUTDIR [--max-pages N|unlimited] [--delay MS] [--external]\n"
                 "                                [--user-agent 0-3] [--exclude \"p1, p2\"]\n",
                 message);
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (tools::read_scan_option(o.scan, argc, argv, i, usage)) continue;
        if (tools::is_option(arg)) {
            usage("unknown option");
        } else if (positional == 0) {
            o.url = std::string(arg);
            ++positional;
        } else if (positional == 1) {
            o.outdir = std::string(arg);
            ++positional;
        } else {
            usage("too many arguments");
        }
    }
    if (positional < 2) usage("URL and OUTDIR are required");
    return o;
}

// ---- the scan -----------------------------------------------------------------

// The crawl's repaint requests wake the loop that plays the frames. Shared
// with the crawl thread, which may outlive main's locals.
struct Waker {
    std::mutex mu;
    std::condition_variable cv;
    bool woken = false;

    void wake() {
        {
            std::lock_guard<std::mutex> lock(mu);
            woken = true;
        }
        cv.notify_one();
    }
    void wait(std::chrono::milliseconds at_most) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait_for(lock, at_most, [&] { return woken; });
        woken = false;
    }
};

// The crawling line, rewritten in place on a terminal and cut to its width.
class ProgressLine {
public:
    ProgressLine() : tty_(::isatty(STDERR_FILENO) == 1) {}

    void show(const std::string& line) {
        if (!tty_ || line == shown_) return;
        shown_ = line;
        std::string out = "\r" + std::string(text::first_chars(line, columns())) + "\x1b[K";
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
    void clear() {
        if (!tty_ || shown_.empty()) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
    }

private:
    static std::size_t columns() {
        winsize ws{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) return ws.ws_col - 1;
        return 79;
    }
    bool tty_;
    std::string shown_;
};

// Runs the scan to its end, one frame's intake per repaint request (or every
// 100 ms when the crawl is quiet).
void run_scan(CrawlmereApp& app) {
    auto waker = std::make_shared<Waker>();
    app::GuiContext ctx;
    ctx.repaint = [waker] { waker->wake(); };
    ProgressLine progress;
    app.start_scan(ctx);
    while (app.is_scanning) {
        progress.show(app.status_message);
        waker->wait(std::chrono::milliseconds(100));
        app.drain_crawl_events();
    }
    progress.clear();
}

// Every output into outdir; false when one could not be written (reported
// on stderr, the others are still written).
bool write_outputs(CrawlmereApp& app, const std::filesystem::path& outdir) {
    app.refresh_sitemap_xml();
    bool all = true;
    for (const Output& out : kOutputs) {
        const std::string path = (outdir / out.file).string();
        const common::Status written = out.write(app, path);
        if (!written) {
            std::fprintf(stderr, "headless_scan: %s: %s\n", path.c_str(), written.error().c_str());
            all = false;
        }
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);

    std::error_code ec;
    std::filesystem::create_directories(o.outdir, ec);
    if (ec || !std::filesystem::is_directory(o.outdir)) {
        std::fprintf(stderr, "headless_scan: cannot use %s as the output folder: %s\n", o.outdir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    // A scan from a script leaves the window's recent-URL list alone: with no
    // application-data folder, scan start records the URL in memory only.
    ::unsetenv("LOCALAPPDATA");
    ::unsetenv("HOME");

    CrawlmereApp app = app::make_app_state({}, {});
    app.url_input = o.url;
    app.max_pages = o.scan.max_pages;
    app.delay_ms = o.scan.delay_ms;
    app.check_external_links = o.scan.external;
    app.user_agent = o.scan.user_agent;
    app.exclude_text = o.scan.exclude;
    run_scan(app);

    const bool written = write_outputs(app, o.outdir);
    std::printf("%s\n", app.status_message.c_str());
    std::fflush(stdout);
    const int status = app.scan_failed || !written ? 1 : 0;

    // The crawl thread sent its last event and is winding its runtime down;
    // give it a moment, and never run the exit handlers under it.
    for (int i = 0; i < 200 && !app.crawl_thread_done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!app.crawl_thread_done()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
