// The dispatch rows of the program's own formats: GIF, ICO, CUR, ANI, AVI and PSD readers, the
// GIF, ICO, CUR, ANI and PSD writers, and the preview readers of GIF, icons and cursors.
#pragma once

#include <cstdint>

#include "formats/psd.h"

namespace mirabel {

struct FormatRowsContext {
    // How a layered PSD opens; null reads layers without asking.
    PsdOpenSettings* psdSettings = nullptr;
    // Asks how to open a layered PSD when the tip is on; null (the command line) never asks.
    PsdOpenChoice* psdChoice = nullptr;
    // The merged image of a written PSD lies on this colour (DefaultBackgroundColor).
    const std::uint32_t* defaultBackgroundColor = nullptr;
};

// Adds the rows to the import and export dispatch. The context must outlive every load and
// save; calling again replaces it without adding the rows twice.
void RegisterFormatRows(const FormatRowsContext& context = {});

}  // namespace mirabel
