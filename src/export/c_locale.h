#pragma once
// libxlsxwriter prints numbers (column widths, page margins) with snprintf,
// which follows the process locale: under a decimal-comma locale it would
// write "19,71" into the XML and the workbook would not open. The writers run
// their library calls with the "C" locale on the calling thread.

#include <clocale>
#include <locale.h>

namespace export_ {

class CLocaleScope {
public:
    CLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(c_);
    }
    ~CLocaleScope() {
        if (c_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(c_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

}  // namespace export_
