// The two export buttons at the right of every result tab's heading card.

#include "app/widgets.h"

namespace app {

bool export_csv_3d() { return btn_3d("Export CSV", 0x16A34A, 0x86EFAC, 0x0F7634); }

bool export_pdf_3d() { return btn_3d("Export PDF", 0x2563EB, 0x93C5FD, 0x1D4ED8); }

}  // namespace app
