/*
 * Wires picture documents and their views to the main window through callbacks rather than direct
 * links. Views made by the factory send coordinates, page requests and colours to the frame, while
 * commands look up the working document or view at the moment they run. The frame is fetched
 * through frame_ on each use because the factories are handed out before the main window exists,
 * so a null frame is an ordinary case. The factories, sinks and command handlers capture this
 * object, which therefore has to outlive them.
 */
#include "app/document_kind.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "controls/color_button.h"
#include "controls/progress_status_bar.h"
#include "document/doc_commands.h"
#include "effects/dialogs/effect_commands.h"
#include "formats/dialogs/export_commands.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "shell/objects_panel_bar.h"
#include "shell/options_panel.h"
#include "shell/pick_color_page.h"
#include "view/mirabel_view.h"
#include "view/tools/edit_commands.h"
#include "view/tools/selection_commands.h"
#include "view/tools/tool_commands.h"
#include "view/tools/tool_factory.h"
#include "view/view_commands.h"

namespace mirabel {

namespace {

// Null data or data without URLs gives an empty list, which eventFilter reads as "not ours". URLs
// that are not local files, such as web links, are skipped, and the rest keep their order.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

}  // namespace

// ui_ is built from the member frame_, since the parameter has already been moved from. This
// relies on frame_ being declared before ui_ in the class.
DocumentKind::DocumentKind(AppSettings& settings, ObjectNamer& namer,
                           std::function<CMainFrame*()> frame, QString openFilter, QObject* parent)
    : QObject(parent), frame_(std::move(frame)), ui_(frame_, std::move(openFilter)) {
    context_.settings = &settings;
    context_.namer = &namer;
    context_.ui = &ui_;
    ui_.SetSettings(&settings);
}

// Documents are created with context_, so its settings, namer and ui pointers must stay valid as
// long as documents can use them.
CDocTemplate::DocumentFactory DocumentKind::documentFactory() {
    return [this]() -> CDocument* { return new CMirabelDoc(context_); };
}

CDocTemplate::ViewFactory DocumentKind::viewFactory() {
    return [this](CDocument* document) -> QWidget* {
        auto* view = new CMirabelView(qobject_cast<CMirabelDoc*>(document));
        // The sinks drop their data when there is no main frame, so a view also works without one.
        view->SetCoordinatesSink([this](const QString& text) {
            if (CMainFrame* frame = frame_()) frame->progressStatusBar()->SetCoordinatesText(text);
        });
        view->SetOptionsPageSink([this](OptionsPageRequest request) {
            if (CMainFrame* frame = frame_())
                frame->ShowOptionsPage(static_cast<int>(request.page), request.parameter);
        });
        // Without a frame or a button, the matching field keeps the default that ToolColors gives
        // it.
        view->SetColorSource([this] {
            ToolColors colors;
            CMainFrame* frame = frame_();
            if (frame && frame->foreColorButton())
                colors.foreground = std::uint32_t(frame->foreColorButton()->colorRef());
            if (frame && frame->backColorButton())
                colors.background = std::uint32_t(frame->backColorButton()->colorRef());
            return colors;
        });
        // The colour picker sets the colour buttons and shows its samples on its page.
        view->SetColorSink([this](bool foreground, std::uint32_t colorRef) {
            CMainFrame* frame = frame_();
            CColorButton* button = !frame       ? nullptr
                                   : foreground ? frame->foreColorButton()
                                                : frame->backColorButton();
            if (button) button->SetColorRef(int(colorRef));
        });
        view->SetSampleSink([this](std::uint32_t pixel) {
            CMainFrame* frame = frame_();
            if (!frame || !frame->optionsPanel()) return;
            if (auto* page = qobject_cast<CPickColorPage*>(
                    frame->optionsPanel()->page(OptionsPage::PickColor)))
                page->ShowColor(pixel);
        });
        // Set before toolChanged is connected below, so this first tool does not trigger a command
        // update through that connection.
        view->SetTool(ToolMode::Default, CreateTool(ToolMode::Default));
        // A tool may end its mode itself (the text tool after its dialog): the marks follow.
        connect(view, &CMirabelView::toolChanged, view, [this] {
            // commands_ stays null until RegisterCommands has run, and views can be made without
            // it.
            if (commands_) commands_->UpdateAll();
        });
        // The tool keys work while the view (not a text field elsewhere) has the focus.
        for (const Accelerator& key : ToolKeys()) {
            // The view is the parent, so its shortcuts go away with it.
            auto* shortcut = new QShortcut(key.keys, view);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // Copied because key refers to an element of the loop's list, which is gone by the
            // time the shortcut fires.
            const int id = key.id;
            connect(shortcut, &QShortcut::activated, view, [this, id] {
                if (commands_) commands_->Execute(id);
            });
        }
        return view;
    };
}

// The frame the user works in. While a menu or a dialog has the focus the MDI area reports no
// active frame; the most recently activated one is still the one the commands are meant for.
CChildFrame* DocumentKind::WorkingFrame() const {
    CMainFrame* frame = frame_();
    if (!frame) return nullptr;
    if (CChildFrame* child = frame->ActiveFrame()) return child;
    const QList<QMdiSubWindow*> order =
        frame->mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Activation history runs from oldest to newest, so the last entry is the most recent window.
    // If A, then B, then A was activated, A is last. The cast gives null when that window is not a
    // CChildFrame.
    return order.isEmpty() ? nullptr : qobject_cast<CChildFrame*>(order.last());
}

// Null when no window is open or when the window's document is of another type, so callers have to
// check.
CMirabelDoc* DocumentKind::ActiveDocument() const {
    CChildFrame* child = WorkingFrame();
    return child ? qobject_cast<CMirabelDoc*>(child->document()) : nullptr;
}

CMirabelView* DocumentKind::ActiveView() const {
    CChildFrame* child = WorkingFrame();
    return child ? qobject_cast<CMirabelView*>(child->view()) : nullptr;
}

// Handlers receive functions instead of pointers, so a command acts on whatever is active when it
// runs, not on what was active at registration. The table is kept as a plain pointer for the tool
// keys and toolChanged, and must outlive the views that use it.
void DocumentKind::RegisterCommands(CommandTable& commands) {
    RegisterDocumentCommands(commands, [this] { return ActiveDocument(); });
    commands_ = &commands;
    RegisterViewCommands(commands, [this] { return ActiveView(); });
    RegisterToolCommands(commands, [this] { return ActiveView(); });
    RegisterSelectionCommands(commands, [this] { return ActiveView(); });
    RegisterEditCommands(commands, [this] { return ActiveView(); });
    // Effect and export commands also take a function for the main frame, as a widget that may be
    // null.
    RegisterEffectCommands(
        commands, [this] { return ActiveDocument(); }, [this]() -> QWidget* { return frame_(); });
    RegisterExportCommands(
        commands, [this] { return ActiveDocument(); }, [this]() -> QWidget* { return frame_(); });
    commands.Register(cmd::kFileOpenAvi, [this] { OnOpenAvi(); });
}

// Does nothing until SetOpener has been called. An empty path means that no file was chosen.
void DocumentKind::OnOpenAvi() {
    if (!open_ || !context_.ui) return;
    const QString path = context_.ui->AskAviFile(QStringLiteral("Open AVI File"));
    if (!path.isEmpty()) open_(path);
}

// The frame must already exist, as it becomes the panel's parent and the source of its signals.
CObjectsPanelBar* DocumentKind::InstallObjectsPanel(CMainFrame* frame) {
    auto* bar = new CObjectsPanelBar(context_.settings, frame->commands(), frame);
    frame->AddPanel(cmd::kViewObjectsPanel, bar, Qt::LeftDockWidgetArea);
    // Wide enough for the page and a row's boxes and details.
    frame->resizeDocks({bar}, {300}, Qt::Horizontal);
    connect(frame, &CMainFrame::childFrameActivated, bar, [bar](CChildFrame* child) {
        bar->DocumentActivated(qobject_cast<CMirabelDoc*>(child->document()));
    });
    // The closing window can still be in the list when this signal arrives, so it is left out of
    // the search. With A and B open, closing A finds B and the panel stays as it is; closing B
    // then finds nothing and the panel is told that no documents remain.
    connect(frame, &CMainFrame::childFrameDestroying, bar, [frame, bar](CChildFrame* dying) {
        const QList<QMdiSubWindow*> subs = frame->mdiArea()->subWindowList();
        const bool othersLeft = std::any_of(subs.begin(), subs.end(), [dying](QMdiSubWindow* s) {
            return s != dying && qobject_cast<CChildFrame*>(s);
        });
        if (!othersLeft) bar->DocumentsClosed();
    });
    // InitInstance opens the first document before the panel is installed, so that activation has
    // already passed and is made up for here.
    if (CMirabelDoc* doc = ActiveDocument()) bar->DocumentActivated(doc);
    return bar;
}

void DocumentKind::AcceptDrops(CMainFrame* frame) {
    frame->setAcceptDrops(true);
    frame->installEventFilter(this);
}

bool DocumentKind::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Returning false lets the frame handle the drag itself; returning true stops further
            // handling.
            if (LocalFiles(drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The paths are copied out of the event before any opening starts.
            const QStringList files = LocalFiles(drop->mimeData());
            if (files.isEmpty() || !open_) return false;
            drop->acceptProposedAction();
            // The result is ignored, so one file that fails to open does not keep the following
            // ones from being tried.
            for (const QString& file : files) open_(file);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace mirabel
