/*
 * Hands the frame one new page per painting tool slot; the pencil and eraser share a class, told
 * apart by its flag.
 */
#include "shell/tool_pages.h"

#include "shell/erase_setting_page.h"
#include "shell/flood_fill_page.h"
#include "shell/main_frame.h"
#include "shell/pick_color_page.h"
#include "shell/shape_setting_page.h"
#include "view/options_page.h"

namespace mirabel {

void InstallToolPages(CMainFrame& frame, AppSettings& settings) {
    frame.InstallOptionsPage(int(OptionsPage::FirstPen), new CEraseSettingPage(settings, false));
    frame.InstallOptionsPage(int(OptionsPage::SecondPen), new CEraseSettingPage(settings, true));
    frame.InstallOptionsPage(int(OptionsPage::FloodFill), new CFloodFillSettingPage(settings));
    frame.InstallOptionsPage(int(OptionsPage::PickColor), new CPickColorPage);
    auto* shape = new CShapeSettingPage(settings);
    // Any nonzero parameter enables the corner field. The callback holds a plain pointer, so it
    // must not run once the page is destroyed.
    frame.InstallOptionsPage(int(OptionsPage::Shape), shape,
                             [shape](int on) { shape->SetCornerEnabled(on != 0); });
}

}  // namespace mirabel
