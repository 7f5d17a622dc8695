#pragma once
// Shared by the export tests of the window's actions, on top of the writer
// tests' helpers (scratch folder, whole-file reads, command lines): a save
// dialog that answers what the test scripts and records what it was asked, a
// small scan with known counts, and the text of a written PDF.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "export/export_test_util.h"

namespace app_test {

// The save dialog of a test: every request is recorded, every answer is the
// scripted one.
struct ScriptedDialog {
    std::vector<app::SaveRequest> asked;
    app::SaveChoice answer;

    void choose(std::string path) { answer = {app::SaveChoice::Kind::Chosen, std::move(path), {}}; }
    void cancel() { answer = {app::SaveChoice::Kind::Cancelled, {}, {}}; }
    void unavailable(std::string reason) {
        answer = {app::SaveChoice::Kind::Unavailable, {}, std::move(reason)};
    }
    app::SaveDialogFn fn() {
        return [this](const app::SaveRequest& r) {
            asked.push_back(r);
            return answer;
        };
    }
};

inline bool same_request(const app::SaveRequest& a, const app::SaveRequest& b) {
    return a.proposed_name == b.proposed_name && a.filter_name == b.filter_name &&
           a.extension == b.extension;
}

// A finished scan of three pages with known counts: two broken links, one
// redirect, one meta issue (a long title) plus one page without Open Graph
// tags, two on-page and two speed issues, two image issues, one sitemap
// finding, no WordPress checks. The URL field carries the spaces the user
// typed around it.
inline app::CrawlmereApp sample_scan() {
    app::CrawlmereApp a;
    a.url_input = "  https://shop.example/  ";
    a.status_message = "Scan complete.";
    a.pages_done = 5;
    a.ok_count = 3;
    a.scan_seconds = 12.34;
    a.total_bytes = 1536;
    for (const char* p : {"a", "b", "c"}) {
        crawler::CrawledPage page;
        page.url = std::string("https://shop.example/") + p;
        page.status = 200;
        a.pages.push_back(page);
    }
    a.broken_links = {{"https://shop.example/gone", "HTTP 404", "https://shop.example/a"},
                      {"https://shop.example/slow", "Timeout", "(Start URL)"}};
    a.redirects = {{"https://shop.example/old", "https://shop.example/b", "https://shop.example/a",
                    "301 -> 302", 2, false}};

    audit::MetaAuditRow healthy;
    healthy.url = "https://shop.example/a";
    healthy.title = "A title of a healthy length for the page";
    healthy.title_status = healthy.desc_status = audit::LengthStatus::Ok;
    healthy.og_title = healthy.og_description = healthy.og_image = "x";
    audit::MetaAuditRow long_title = healthy;
    long_title.url = "https://shop.example/b";
    // Cell text that a careless writer would break: quote, comma, line feed,
    // characters outside ASCII.
    long_title.title = "He said \"hi\",\nthen left \xE2\x80\x94 caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    long_title.title_status = audit::LengthStatus::TooLong;
    long_title.title_chars = 72;
    audit::MetaAuditRow no_og = healthy;
    no_og.url = "https://shop.example/c";
    no_og.og_image.clear();
    a.meta_rows = {healthy, long_title, no_og};

    audit::OnPageAuditRow clean;
    clean.url = "https://shop.example/a";
    clean.h1_count = 1;
    clean.canonical_status = audit::CanonicalStatus::ValidSelf;
    clean.schema_types = {"Organization"};
    clean.word_count = 420;
    clean.inlinks = 2;
    audit::OnPageAuditRow two_h1 = clean;
    two_h1.url = "https://shop.example/b";
    two_h1.h1_count = 2;
    audit::OnPageAuditRow no_canonical = clean;
    no_canonical.url = "https://shop.example/c";
    no_canonical.canonical_status = audit::CanonicalStatus::Missing;
    a.onpage_rows = {clean, two_h1, no_canonical};

    audit::SpeedUrlAuditRow fast;
    fast.url = "https://shop.example/a";
    fast.has_viewport = fast.hsts = fast.x_content_type_options = true;
    fast.outlinks = 3;
    fast.inlinks = 1;
    fast.html_size_kb = 0.5;
    audit::SpeedUrlAuditRow slow = fast;
    slow.url = "https://shop.example/b";
    slow.slow = true;
    audit::SpeedUrlAuditRow deep = fast;
    deep.url = "https://shop.example/c";
    deep.depth = 4;
    a.speed_rows = {fast, slow, deep};

    a.image_issues = {{"https://shop.example/a", "https://shop.example/i.png", "PNG",
                       "Convert .png to .webp", true, false, false},
                      {"https://shop.example/b", "https://shop.example/j.webp", "WEBP",
                       "Add alt text", false, true, false}};
    a.sitemap_findings = {{"https://shop.example/c", "Crawled page is not in the live sitemap",
                           sitemap::SitemapIssueKind::MissingFromSitemap}};
    return a;
}

// The text of a PDF as pdftotext reads it, runs of spaces made one.
inline std::string pdf_text(const std::string& pdf) {
    const std::string raw = export_test::run("pdftotext '" + pdf + "' - 2>&1");
    std::string out;
    for (char c : raw)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
    return out;
}

}  // namespace app_test
