/*
 * Turns the crawl results held on the app state into what the WordPress tab, the generated sitemap
 * view and the live robots.txt and sitemap audit view show and do. Each view first asks its
 * empty-state function and draws its content only when that returns nothing, then builds pills and
 * text lines from the crawler records. The actions read app.wp_checks, app.sitemap_xml, app.pages
 * or app.sitemap_findings, pass them to the app's save-with-dialog helpers or to a clipboard
 * callback, and report in app.status_message. wordpress_csv and wordpress_pdf only build data and
 * are used by the two WordPress export actions.
 */
#include "views/wp_sitemap_tabs.h"

#include "app/save_actions.h"
#include "audit/sitemap/sitemap.h"
#include "common/files.h"
#include "common/text.h"
#include "export/columns.h"
#include "export/sitemap_csv.h"

namespace views {

// ---------------------------------------------------------------------------
// WordPress

std::optional<EmptyState> wordpress_empty_state(
    const std::optional<crawler::WordPressSiteSignals>& signals) {
    // A missing signals object means the crawl has not reported WordPress facts yet. It is tested
    // before is_wordpress so the dereference below never reads an empty optional.
    if (!signals) {
        return EmptyState{"No WordPress Audit Yet",
                          "Run a scan to detect WordPress and evaluate plugins, permalinks, "
                          "caching, sitemaps, and media."};
    }
    if (!signals->is_wordpress) {
        return EmptyState{"Not a WordPress Site",
                          "No /wp-content/ or WordPress signatures were detected on this website."};
    }
    // Returning nullopt tells the caller to draw the banner and the checks instead of a card.
    return std::nullopt;
}

std::vector<PillText> wordpress_banner_pills(const crawler::WordPressSiteSignals& signals) {
    // The detection pill is always first. The version and plugin pills follow in that order, only
    // when the crawl filled those optionals, so the list holds one to three pills.
    std::vector<PillText> pills = {{"WordPress Detected", app::kPillBlue}};
    if (signals.wp_version) pills.push_back({"WP v" + *signals.wp_version, app::kPillNeutral});
    if (signals.seo_plugin) pills.push_back({"Plugin: " + *signals.seo_plugin, app::kPillGreen});
    return pills;
}

PillText wp_status_pill(wordpress::WpCheckStatus status) {
    using S = wordpress::WpCheckStatus;
    const std::string text(label(status));
    // Ok, Warning and Critical return inside the switch. Info breaks out to the blue return after
    // it, which also covers any value not listed.
    switch (status) {
        case S::Ok: return {text, app::kPillGreen};
        case S::Warning: return {text, app::kPillAmber};
        case S::Critical: return {text, app::kPillRed};
        case S::Info: break;
    }
    return {text, app::kPillBlue};
}

std::string wp_check_pdf_line(const wordpress::WpCheckItem& item) {
    // The bracketed status label comes first, then check, the separator, details and the fix. An
    // empty field still leaves its separators in place.
    return "[" + std::string(label(item.status)) + "] " + item.check + " \xE2\x80\x94 " +
           item.details + " | Fix: " + item.recommendation;
}

CsvTable wordpress_csv(std::span<const wordpress::WpCheckItem> checks) {
    // The file name is fixed. An empty span gives an empty row list, which export_wordpress_csv
    // leaves to the save action to refuse.
    return {"wordpress-seo-audit.csv", export_::wp_checks_csv_headers(),
            export_::wp_checks_csv_rows(checks)};
}

PdfReport wordpress_pdf(std::span<const wordpress::WpCheckItem> checks) {
    // The single section holds one line per check in input order. The summary counts the checks,
    // so an empty span would give "Checks Evaluated: 0" and an empty section.
    export_::ReportSection section{"WordPress Checks", {}};
    for (const auto& item : checks) section.lines.push_back(wp_check_pdf_line(item));
    return {"wordpress-seo-audit.pdf",
            "WordPress SEO Health Audit Report",
            {"Checks Evaluated: " + std::to_string(checks.size())},
            {std::move(section)}};
}

void export_wordpress_csv(app::CrawlmereApp& app) {
    // The save action itself refuses an empty row list with kNothingToExport.
    const CsvTable t = wordpress_csv(app.wp_checks);
    app.save_csv_with_dialog(t.file_name, t.headers, t.rows);
}

void export_wordpress_pdf(app::CrawlmereApp& app) {
    // Unlike the CSV action, this one checks for an empty list itself, so no PDF dialog opens and
    // kNothingToExport is shown.
    if (app.wp_checks.empty()) {
        app.status_message = std::string(kNothingToExport);
        return;
    }
    const PdfReport r = wordpress_pdf(app.wp_checks);
    app.save_pdf_with_dialog(r.file_name, r.title, r.summary_lines, r.sections);
}

// ---------------------------------------------------------------------------
// Sitemap tab

std::size_t count_healthy_pages(std::span<const crawler::CrawledPage> pages) {
    std::size_t n = 0;
    // Each page adds 1 or 0 with no deduplication. For pages {ok, redirect, ok}, where only the
    // two ok pages pass is_sitemap_page, n ends at 2.
    for (const auto& p : pages) n += sitemap::is_sitemap_page(p) ? 1 : 0;
    return n;
}

std::string sitemap_count_line(std::size_t healthy, std::size_t live_urls) {
    // With healthy 12 and live_urls 0 the line reads "Includes 12 healthy (200 OK, indexable)
    // URLs. Live sitemap URLs found: 0."
    return "Includes " + std::to_string(healthy) +
           " healthy (200 OK, indexable) URLs. Live sitemap URLs found: " +
           std::to_string(live_urls) + ".";
}

std::optional<EmptyState> generated_view_empty_state(std::string_view sitemap_xml) {
    // Only emptiness is tested, so any non-empty text, even white space alone, counts as
    // generated.
    if (!sitemap_xml.empty()) return std::nullopt;
    return EmptyState{"No Sitemap Generated Yet",
                      "Run a scan to generate sitemap.xml from healthy, indexable URLs."};
}

void save_sitemap_xml(app::CrawlmereApp& app) {
    // The guard comes first so the save dialog never opens when there is no XML to write.
    if (app.sitemap_xml.empty()) {
        app.status_message = std::string(kRunScanForSitemap);
        return;
    }
    // save_with_dialog gets the proposed name, filter label and extension, the success and failure
    // prefixes, and a writer. The lambda captures app by reference, so it writes the text held
    // when the writer runs.
    app::save_with_dialog(app, {"sitemap.xml", "XML Sitemap", "xml"}, "Saved sitemap.xml to ",
                          "Failed saving sitemap.xml: ", [&app](const std::string& path) {
                              // The writer's result goes back to save_with_dialog and is not
                              // handled here.
                              return common::write_file_atomic(path, app.sitemap_xml);
                          });
}

void copy_sitemap_xml(app::CrawlmereApp& app,
                      const std::function<void(const std::string&)>& set_clipboard) {
    // Same guard as saving, so set_clipboard is never called with an empty string.
    if (app.sitemap_xml.empty()) {
        app.status_message = std::string(kRunScanForSitemap);
        return;
    }
    // set_clipboard comes from the caller, so this function makes no clipboard call of its own.
    set_clipboard(app.sitemap_xml);
    app.status_message = "Copied sitemap.xml to clipboard.";
}

void export_sitemap_urls_csv(app::CrawlmereApp& app) {
    // There is no empty check here; an empty row list from sitemap_urls_csv_rows is left to
    // save_csv_with_dialog.
    app.save_csv_with_dialog(export_::kSitemapUrlsCsvFile, export_::sitemap_urls_csv_headers(),
                             export_::sitemap_urls_csv_rows(app.pages));
}

// ---------------------------------------------------------------------------
// Live robots.txt and sitemap audit

std::optional<EmptyState> live_view_empty_state(const std::optional<crawler::RobotsAudit>& robots,
                                                std::size_t page_count) {
    // A robots reading or at least one crawled page is enough to show the view. The card appears
    // only when both are missing.
    if (robots || page_count > 0) return std::nullopt;
    return EmptyState{"No Live Robots / Sitemap Data Yet",
                      "Run a scan to inspect the site's live robots.txt and cross-check its "
                      "sitemap.xml."};
}

std::vector<PillText> robots_status_pills(const std::optional<crawler::RobotsAudit>& robots) {
    // A missing audit and a robots.txt that was not found get the same single amber pill. The
    // other pills are built only once found is true.
    if (!robots || !robots->found) return {{"robots.txt Not Found (404)", app::kPillAmber}};
    // The order is found, the optional Disallow-all warning, then either the directive count or
    // its amber absence, then the Disallow count. A found file therefore gives three or four
    // pills.
    std::vector<PillText> pills = {{"robots.txt Found", app::kPillGreen}};
    if (robots->disallow_all) pills.push_back({"WARNING: Disallow: /", app::kPillRed});
    if (robots->has_sitemap_directive) {
        pills.push_back(
            {"Sitemap Directives: " + std::to_string(robots->sitemaps.size()), app::kPillBlue});
    } else {
        pills.push_back({"No Sitemap: directive", app::kPillAmber});
    }
    pills.push_back(
        {"Disallow Rules: " + std::to_string(robots->disallow_rules.size()), app::kPillNeutral});
    return pills;
}

bool shows_robots_text(const std::optional<crawler::RobotsAudit>& robots) {
    // The checks short-circuit in order: robots is tested before it is dereferenced. Content that
    // trims to nothing, such as spaces and newlines, hides the text panel.
    return robots && robots->found && !text::trim_view(robots->content).empty();
}

std::optional<EmptyState> findings_empty_state(std::size_t findings, std::size_t live_urls) {
    // Any finding shows the table. Only zero findings picks a card, and whether live sitemap URLs
    // were found decides which card.
    if (findings > 0) return std::nullopt;
    if (live_urls > 0) {
        return EmptyState{"Live Sitemap Matches Crawl!",
                          "All live sitemap URLs are healthy, indexable, and aligned with "
                          "robots.txt."};
    }
    return EmptyState{"No Live Sitemap Found",
                      "No /sitemap.xml or Sitemap: directive was found on the site. Use "
                      "'Generated sitemap.xml' to create one."};
}

PillText finding_pill(sitemap::SitemapIssueKind kind) {
    using K = sitemap::SitemapIssueKind;
    const std::string text(label(kind));
    // MissingFromSitemap, BrokenInSitemap and BlockedByRobots return inside the switch.
    // RedirectInSitemap and NoindexInSitemap break to the amber return, which also catches any
    // value not listed.
    switch (kind) {
        case K::MissingFromSitemap: return {text, app::kPillBlue};
        case K::BrokenInSitemap:
        case K::BlockedByRobots: return {text, app::kPillRed};
        case K::RedirectInSitemap:
        case K::NoindexInSitemap: break;
    }
    return {text, app::kPillAmber};
}

void export_live_crosscheck_csv(app::CrawlmereApp& app) {
    // Rows come from app.sitemap_findings as they stand, with no empty guard before the dialog.
    app.save_csv_with_dialog(export_::kLiveCrossCheckCsvFile, export_::live_crosscheck_csv_headers(),
                             export_::live_crosscheck_csv_rows(app.sitemap_findings));
}

}  // namespace views
