// The dispatch rows of the program's own formats: GIF, ICO, CUR, ANI, AVI and PSD readers, the
// GIF, ICO, CUR, ANI and PSD writers, and the preview readers of GIF, icons and cursors.
#pragma once

#include <cstdint>

#include "formats/psd.h"

namespace mirabel {

// The settings the rows read (and, for the PSD question, write back): pointers to the
// application's PSDOpenFashion, ShowPSDOpenFashionTip and DefaultBackgroundColor. A null
// pointer stands for the setting's default (0, 1 and white).
struct FormatRowsContext {
    std::int32_t* psdOpenFashion = nullptr;
    std::int32_t* showPsdOpenFashionTip = nullptr;
    const std::int32_t* defaultBackgroundColor = nullptr;
    // Asks how to open a layered PSD when the tip is on; null (the command line) never asks.
    PsdOpenChoice* psdChoice = nullptr;
    // When set and true, a load is only drawn (an export to a single-image format): a GIF's
    // later images, which stay hidden, are not decoded.
    const bool* loadDrawnOnly = nullptr;
};

// Adds the rows to the import and export dispatch. The context must outlive every load and
// save; calling again replaces it without adding the rows twice.
void RegisterFormatRows(const FormatRowsContext& context = {});

}  // namespace mirabel
