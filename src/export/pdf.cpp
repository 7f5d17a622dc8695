/*
 * Draws the laid-out report with libharu and saves it whole. layout_report first fixes each text's
 * page and position. The document's error handler then stores libharu's first error in a
 * HaruError. Pages, the UTF-8 title and the two Helvetica fonts are set up, and each placed text
 * is drawn after to_win_ansi. The finished document is saved to libharu's memory stream, read back
 * into a string and handed to save_whole_file. Every failure returns a message built from the
 * stored error, and the owning pointer frees the document on every path.
 */
#include "export/pdf.h"

#include <hpdf.h>

#include <cstdio>
#include <memory>

#include "common/text.h"
#include "export/c_locale.h"
#include "export/save_file.h"

namespace export_ {

namespace {

// libharu refuses strings longer than this in one operator; longer texts are
// shown in several pieces on the same baseline.
constexpr std::size_t kShowTextChunk = 60000;
// The title property goes through libharu's string object, which has the same
// limit in bytes (at most three bytes per kept character).
constexpr std::size_t kInfoTitleMaxChars = 20000;

// Filled by record_error through the handler's user pointer; code stays HPDF_OK until libharu
// reports something.
struct HaruError {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
};

void record_error(HPDF_STATUS code, HPDF_STATUS detail, void* user) {
    auto* e = static_cast<HaruError*>(user);
    // Only the first error is kept, so a later error cannot overwrite the call that failed first.
    if (e->code == HPDF_OK) {
        e->code = code;
        e->detail = detail;
    }
}

std::string describe(const HaruError& e) {
    switch (e.code) {
        case HPDF_FAILD_TO_ALLOC_MEM:
            return "out of memory";
        case HPDF_INVALID_FONT_NAME:
        case HPDF_INVALID_FONT:
            return "font not available";
        case HPDF_INVALID_ENCODING_NAME:
            return "encoding not available";
        case HPDF_STRING_OUT_OF_RANGE:
            return "text too long";
        default:
            break;
    }
    // Any other code is printed in hex, padded to four digits, followed by its detail number.
    char buf[64];
    std::snprintf(buf, sizeof buf, "PDF library error 0x%04X (detail %u)",
                  static_cast<unsigned>(e.code), static_cast<unsigned>(e.detail));
    return buf;
}

struct DocDeleter {
    void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// The title property is written as Unicode text, so it can keep what the
// fonts cannot draw; libharu's UTF-8 reader handles the Basic Multilingual
// Plane only, and control characters have no place in a title.
std::string info_title(std::string_view title) {
    std::string out;
    std::size_t count = 0;
    // count advances once per code point, so kInfoTitleMaxChars limits characters rather than
    // bytes, and a longer title is cut there.
    for (std::size_t i = 0; i < title.size() && count < kInfoTitleMaxChars; ++count) {
        const char32_t c = text::next_code_point(title, i);
        // C0 controls, DEL and C1 controls each become one space, so a title "A\tB" is stored as
        // "A B".
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out.push_back(' ');
        } else if (c > 0xFFFF) {
            out.push_back('?');
        } else {
            text::append_utf8(out, c);
        }
    }
    return out;
}

// 72 points per inch over 25.4 mm per inch, so the 210 mm A4 width gives about 595.3 pt.
HPDF_REAL mm_to_pt(float mm) { return static_cast<HPDF_REAL>(mm * 72.0 / 25.4); }

HPDF_Page add_a4_page(HPDF_Doc pdf) {
    HPDF_Page page = HPDF_AddPage(pdf);
    if (page == nullptr) return nullptr;
    if (HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT) != HPDF_OK) return nullptr;
    return page;
}

bool draw_text(HPDF_Page page, HPDF_Font font, const PlacedText& t) {
    const std::string bytes = to_win_ansi(t.text);
    // A text that converts to nothing opens no text object at all.
    if (bytes.empty()) return true;
    if (HPDF_Page_BeginText(page) != HPDF_OK) return false;
    if (HPDF_Page_SetFontAndSize(page, font, t.size_pt) != HPDF_OK) return false;
    if (HPDF_Page_MoveTextPos(page, mm_to_pt(t.x_mm), mm_to_pt(t.y_mm)) != HPDF_OK) return false;
    // Each WinAnsi byte is one character, so a cut every kShowTextChunk bytes never splits one.
    // Each show operator continues from where the previous piece ended, which keeps all pieces on
    // the same baseline.
    for (std::size_t at = 0; at < bytes.size(); at += kShowTextChunk) {
        const std::string piece = bytes.substr(at, kShowTextChunk);
        if (HPDF_Page_ShowText(page, piece.c_str()) != HPDF_OK) return false;
    }
    return HPDF_Page_EndText(page) == HPDF_OK;
}

}  // namespace

common::Status export_report_to_pdf(const std::string& path, std::string_view title,
                                    std::string_view website,
                                    const std::vector<std::string>& summary_lines,
                                    const std::vector<ReportSection>& sections) {
    const ReportLayout layout = layout_report(title, website, summary_lines, sections);

    const CLocaleScope c_locale;  // no number in the file may follow the process locale
    HaruError err;
    DocPtr doc(HPDF_New(record_error, &err));
    HPDF_Doc pdf = doc.get();
    // Used for every failure after creation. When nothing was recorded, as when HPDF_New itself
    // returns null, the reason given is "out of memory".
    auto save_failure = [&] {
        return common::fail("Failed saving PDF file: " +
                            (err.code == HPDF_OK ? std::string("out of memory") : describe(err)));
    };
    if (pdf == nullptr) return save_failure();
    if (HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL) != HPDF_OK) return save_failure();

    std::vector<HPDF_Page> pages;
    pages.reserve(layout.page_count);
    if (HPDF_Page first = add_a4_page(pdf)) {
        pages.push_back(first);
    } else {
        return save_failure();
    }
    // The UTF encodings let the title property be set from UTF-8, while the drawn texts use the
    // WinAnsi fonts fetched below.
    if (HPDF_UseUTFEncodings(pdf) != HPDF_OK || HPDF_SetCurrentEncoder(pdf, "UTF-8") != HPDF_OK ||
        HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, info_title(title).c_str()) != HPDF_OK) {
        return save_failure();
    }

    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    if (regular == nullptr) return common::fail("PDF font error: " + describe(err));
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    if (bold == nullptr) return common::fail("PDF bold font error: " + describe(err));

    // layout_report numbers pages 0 to page_count - 1, so after this loop pages[t.page] is in
    // range for every placed text.
    while (pages.size() < layout.page_count) {
        HPDF_Page page = add_a4_page(pdf);
        if (page == nullptr) return save_failure();
        pages.push_back(page);
    }
    for (const PlacedText& t : layout.texts) {
        const HPDF_Font font = t.font == ReportFont::Bold ? bold : regular;
        if (!draw_text(pages[t.page], font, t)) return save_failure();
    }

    if (HPDF_SaveToStream(pdf) != HPDF_OK) return save_failure();
    std::string bytes;
    bytes.reserve(HPDF_GetStreamSize(pdf));
    unsigned char buf[65536];
    for (;;) {
        HPDF_UINT32 n = sizeof buf;
        // n comes back as the count actually read. The bytes are appended before the status is
        // tested because the last block can arrive together with HPDF_STREAM_EOF.
        const HPDF_STATUS st = HPDF_ReadFromStream(pdf, buf, &n);
        bytes.append(reinterpret_cast<const char*>(buf), n);
        if (st == HPDF_STREAM_EOF) break;
        if (st != HPDF_OK) return save_failure();
        // A read of zero bytes also ends the loop, so it cannot spin without progress.
        if (n == 0) break;
    }
    // The document is freed before the file is written, so its memory is not held during the
    // write.
    doc.reset();

    return save_whole_file(path, bytes, "PDF");
}

}  // namespace export_
