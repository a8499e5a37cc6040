// The main window with the picture documents and their commands (and, unless asked not to, the
// options pages of the tools), with one new picture open in it: what the tool tests drive with
// real events. The window is deleted with the fixture.
#pragma once

#include <QApplication>
#include <QWidget>

#include "app/document_kind.h"
#include "model/naming.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "shell/options_panel.h"
#include "shell/tool_pages.h"
#include "view/mirabel_view.h"

namespace mirabel::test {

struct ToolWindow {
    AppSettings settings;
    ObjectNamer namer;
    CommandTable commands;
    CMainFrame* frame = new CMainFrame(&commands);
    DocumentKind kind{settings, namer, [this] { return frame; }, QStringLiteral("All|*.*||")};
    CDocTemplate docs{QStringLiteral("Mirabel"), kind.documentFactory(), kind.viewFactory()};
    CChildFrame* child = nullptr;
    CMirabelView* view = nullptr;

    explicit ToolWindow(bool withToolPages = true) {
        frame->WatchTemplate(&docs);
        if (withToolPages) {
            frame->InstallOptionsPage(int(OptionsPage::Layout), new QWidget);
            InstallToolPages(*frame, settings);
        }
        kind.RegisterCommands(commands);
        frame->show();
        child = docs.OpenNewDocument();
        QApplication::processEvents();
        if (child) view = qobject_cast<CMirabelView*>(child->view());
    }
    ~ToolWindow() { delete frame; }
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;
};

}  // namespace mirabel::test
