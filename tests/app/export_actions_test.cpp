// The four export actions with a scripted save dialog: what each asks the
// dialog, and the status line and files after a choice, a cancel, a dialog
// that cannot open and a writer that fails.

#include <functional>

#include "app/app_state.h"
#include "export_fixture.h"

namespace {

using export_test::ScratchDir;
using app_test::ScriptedDialog;
namespace fsx = std::filesystem;

// One export action, with the request it must make of the dialog and the prefixes of its status
// messages.
struct Action {
    const char* name;
    std::function<void(app::CrawlmereApp&)> run;
    app::SaveRequest request;
    std::string success;  // message before the path
    std::string failure;  // start of every failure message
};

// The four actions in a fixed order. Each loop below runs every one with a fresh dialog script.
std::vector<Action> all_actions() {
    return {
        {"csv",
         [](app::CrawlmereApp& a) {
             a.save_csv_with_dialog("broken-links.csv", {"Status", "Broken URL"},
                                    {{"HTTP 404", "https://shop.example/gone"}});
         },
         {"broken-links.csv", "CSV File", "csv"},
         "Exported CSV to ",
         "Export failed: "},
        {"pdf",
         [](app::CrawlmereApp& a) {
             a.save_pdf_with_dialog("redirects-report.pdf", "Redirects Report", {"Total: 1"},
                                    {{"Redirects", {"a -> b"}}});
         },
         {"redirects-report.pdf", "PDF Document", "pdf"},
         "Exported PDF to ",
         "PDF export failed: "},
        {"workbook", [](app::CrawlmereApp& a) { a.export_all_excel(); },
         {"orvane-seo-full-audit.xlsx", "Excel Workbook", "xlsx"},
         "Exported full Excel workbook to ",
         "Excel export failed: "},
        {"executive", [](app::CrawlmereApp& a) { a.export_executive_pdf(); },
         {"orvane-seo-executive-report.pdf", "PDF Document", "pdf"},
         "Exported PDF to ",
         "PDF export failed: "},
    };
}

class ExportActions : public ScratchDir {
protected:
    // Starts from app_test::sample_scan, whose status line is "Scan complete." as the cancel test
    // shows, and routes the save dialog to the script.
    app::CrawlmereApp scan_with(ScriptedDialog& dialog) {
        app::CrawlmereApp a = app_test::sample_scan();
        a.save_dialog = dialog.fn();
        return a;
    }
};

TEST_F(ExportActions, ChosenPathIsWrittenAndReported) {
    for (const auto& action : all_actions()) {
        SCOPED_TRACE(action.name);
        ScriptedDialog dialog;
        // The name carries the action's extension, so the two PDF actions write separate files,
        // pdf.pdf and executive.pdf.
        const std::string target = path(std::string(action.name) + "." + action.request.extension);
        dialog.choose(target);
        app::CrawlmereApp a = scan_with(dialog);
        action.run(a);
        // There must be exactly one dialog per action, and its proposed name, filter and extension
        // must match the Action's request.
        ASSERT_EQ(dialog.asked.size(), 1u);
        EXPECT_TRUE(app_test::same_request(dialog.asked[0], action.request))
            << dialog.asked[0].proposed_name << " / " << dialog.asked[0].filter_name << " / "
            << dialog.asked[0].extension;
        EXPECT_EQ(a.status_message, action.success + target);
        EXPECT_GT(fsx::file_size(target), 0u);
    }
    // The CSV bytes are the header row and then the data row, each ending in a newline, with no
    // quoting for these fields.
    EXPECT_EQ(export_test::slurp(path("csv.csv")),
              "Status,Broken URL\nHTTP 404,https://shop.example/gone\n");
}

TEST_F(ExportActions, CancelChangesNothing) {
    for (const auto& action : all_actions()) {
        SCOPED_TRACE(action.name);
        ScriptedDialog dialog;
        dialog.cancel();
        app::CrawlmereApp a = scan_with(dialog);
        action.run(a);
        EXPECT_EQ(dialog.asked.size(), 1u);
        // A cancel leaves the status line from sample_scan unchanged and writes no file.
        EXPECT_EQ(a.status_message, "Scan complete.");
    }
    EXPECT_EQ(file_count(), 0u);
}

// No display, or a toolkit that failed to start: a failure the user sees,
// never a silent cancel.
TEST_F(ExportActions, UnavailableDialogIsAFailureWithItsReason) {
    for (const auto& action : all_actions()) {
        SCOPED_TRACE(action.name);
        ScriptedDialog dialog;
        dialog.unavailable("cannot open display :9");
        app::CrawlmereApp a = scan_with(dialog);
        action.run(a);
        // The dialog's reason follows the action's failure prefix and "no file dialog available:
        // ".
        EXPECT_EQ(a.status_message,
                  action.failure + "no file dialog available: cannot open display :9");
    }
    EXPECT_EQ(file_count(), 0u);
}

TEST_F(ExportActions, WriterFailureIsReportedWithItsMessage) {
    for (const auto& action : all_actions()) {
        SCOPED_TRACE(action.name);
        ScriptedDialog dialog;
        // A path inside a folder that does not exist makes every writer fail. The message must
        // start with the action's failure prefix and carry the system's error text.
        dialog.choose(path("no-such-folder/out"));
        app::CrawlmereApp a = scan_with(dialog);
        action.run(a);
        EXPECT_EQ(a.status_message.rfind(action.failure, 0), 0u) << a.status_message;
        EXPECT_NE(a.status_message.find("No such file or directory"), std::string::npos)
            << a.status_message;
    }
    EXPECT_EQ(file_count(), 0u);

    // A row that does not match the headers is the CSV writer's failure too.
    ScriptedDialog dialog;
    dialog.choose(path("short.csv"));
    app::CrawlmereApp a = scan_with(dialog);
    // One cell under two headers makes the CSV writer refuse, and nothing is left at the path.
    a.save_csv_with_dialog("x.csv", {"A", "B"}, {{"only one"}});
    EXPECT_EQ(a.status_message.rfind("Export failed: ", 0), 0u) << a.status_message;
    EXPECT_FALSE(fsx::exists(path("short.csv")));
}

TEST_F(ExportActions, PathIsUsedExactlyAsChosen) {
    ScriptedDialog dialog;
    dialog.choose(path("report"));
    app::CrawlmereApp a = scan_with(dialog);
    // The chosen path has no extension and keeps none: no .csv is added.
    a.save_csv_with_dialog("broken-links.csv", {"A"}, {{"1"}});
    EXPECT_EQ(a.status_message, "Exported CSV to " + path("report"));
    EXPECT_TRUE(fsx::exists(path("report")));
    EXPECT_EQ(file_count(), 1u);  // no "report.csv" beside it
}

TEST_F(ExportActions, RefusalsOpenNoDialog) {
    struct Case {
        const char* name;
        std::function<void(app::CrawlmereApp&)> setup;
        std::function<void(app::CrawlmereApp&)> run;
        const char* refusal;  // nullptr: the dialog opens
    };
    const auto csv_without_rows = [](app::CrawlmereApp& a) {
        a.save_csv_with_dialog("broken-links.csv", {"Status", "Broken URL", "Found On"}, {});
    };
    const auto workbook = [](app::CrawlmereApp& a) { a.export_all_excel(); };
    const auto executive = [](app::CrawlmereApp& a) { a.export_executive_pdf(); };
    // The two whole-report exports check different state. The workbook needs pages_done above
    // zero, while the executive PDF needs a page or a broken link, and pages_done alone does not
    // count for it.
    const Case cases[] = {
        {"csv without rows", [](app::CrawlmereApp&) {}, csv_without_rows,
         "Nothing to export yet \xE2\x80\x94 run a scan first."},
        {"workbook before any fetch", [](app::CrawlmereApp&) {}, workbook,
         "Run a scan first before exporting Excel."},
        // A scan whose only fetch failed still counts one completed fetch.
        {"workbook after one failed fetch",
         [](app::CrawlmereApp& a) {
             a.pages_done = 1;
             a.broken_links = {{"https://x.example/", "Connection Error", "(Start URL)"}};
         },
         workbook, nullptr},
        {"executive without pages or broken links", [](app::CrawlmereApp& a) { a.pages_done = 3; },
         executive, "Run a scan first before exporting Executive PDF."},
        {"executive with only a broken start URL",
         [](app::CrawlmereApp& a) {
             a.broken_links = {{"https://x.example/", "Connection Error", "(Start URL)"}};
         },
         executive, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialog dialog;
        dialog.cancel();
        app::CrawlmereApp a;
        a.save_dialog = dialog.fn();
        a.status_message = "before";
        c.setup(a);
        c.run(a);
        // A refusal means no dialog and the refusal text as status. An accepted action meets a
        // cancelling dialog, so the status stays "before".
        if (c.refusal != nullptr) {
            EXPECT_TRUE(dialog.asked.empty());
            EXPECT_EQ(a.status_message, c.refusal);
        } else {
            EXPECT_EQ(dialog.asked.size(), 1u);
            EXPECT_EQ(a.status_message, "before");
        }
    }
}

// Every PDF's website line is the URL field as typed now, trimmed; written
// even when the field holds nothing.
TEST_F(ExportActions, PdfWebsiteLineIsTheTrimmedUrlField) {
    struct Case {
        const char* url_input;
        const char* line;
    };
    // Leading and trailing spaces and tabs are trimmed. An empty field gives "Website:" with no
    // space after the colon.
    const Case cases[] = {
        {" \t https://shop.example/path?q=1  ", "Website: https://shop.example/path?q=1\n"},
        {"", "Website:\n"},
        {"https://", "Website: https://\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url_input);
        ScriptedDialog dialog;
        dialog.choose(path("r.pdf"));
        app::CrawlmereApp a;
        a.save_dialog = dialog.fn();
        a.url_input = c.url_input;
        // An empty summary and a section with no lines still produce a PDF holding the title, the
        // website line and the section name.
        a.save_pdf_with_dialog("r.pdf", "Report", {}, {{"Empty section", {}}});
        ASSERT_EQ(a.status_message, "Exported PDF to " + path("r.pdf"));
        const std::string text = app_test::pdf_text(path("r.pdf"));
        // The website line must come directly after the title line in the extracted text.
        EXPECT_NE(text.find(std::string("Report\n") + c.line), std::string::npos) << text;
        EXPECT_NE(text.find("Empty section"), std::string::npos) << text;
    }
}

}  // namespace
