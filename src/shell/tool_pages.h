// Installs the option pages of the painting tools in the main frame's options panel: the
// pencil's and the eraser's line pages, the flood fill page, the pick colour page and the
// shape tools' page.
#pragma once

namespace mirabel {

struct AppSettings;
class CMainFrame;

void InstallToolPages(CMainFrame& frame, AppSettings& settings);

}  // namespace mirabel
