#include "effects/dialogs/transform_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <new>
#include <vector>

#include "controls/range_edit.h"
#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "effects/dialogs/param_control.h"
#include "platform/framework/command_table.h"
#include "platform/framework/control_id.h"

namespace mirabel {

namespace {

// Above this many pixels over all entries a preview takes long enough to show a wait pointer.
constexpr std::int64_t kBusyPixels = 1 << 20;

}  // namespace

BusyPointer::BusyPointer(bool busy) : busy_(busy) {
    if (busy_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    if (busy_) QGuiApplication::restoreOverrideCursor();
}

CTransformDlg::CTransformDlg(CMirabelDoc& doc, QWidget* mainWindow)
    : QDialog(mainWindow), doc_(doc), mainWindow_(mainWindow) {
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    body_ = new QVBoxLayout;
    layout->addLayout(body_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons_->button(QDialogButtonBox::Ok);
    cancel_ = buttons_->button(QDialogButtonBox::Cancel);
    SetControlId(ok_, 1);
    SetControlId(cancel_, kIdCancel);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CTransformDlg::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CTransformDlg::reject);
    layout->addWidget(buttons_);
}

CTransformDlg::~CTransformDlg() {
    // A dialog destroyed while still open leaves the pictures as they were.
    if (!finished_) RestoreSources();
}

void CTransformDlg::AddObject(CPixelBuffer* buffer) {
    if (!buffer || !buffer->Dib()) return;
    entries_.push_back({RefPtr<CPixelBuffer>(buffer), buffer->Dib(), nullptr});
}

void CTransformDlg::AddSelectedObjects() {
    for (const RefPtr<CImageObject>& object : doc_.objects)
        if (object->Visible() && object->Selected()) AddObject(object->Buffer());
}

void CTransformDlg::AddRow(QGridLayout* grid, int row, const QString& label,
                           ParamControl* control) {
    grid->addWidget(new QLabel(label), row, 0);
    if (control->slider()) grid->addWidget(control->slider(), row, 1);
    grid->addWidget(control->edit(), row, 2);
    grid->addWidget(control->spin(), row, 3);
    control->edit()->setFixedWidth(48);
    if (control->slider()) control->slider()->setMinimumWidth(180);
}

void CTransformDlg::WatchParameter(ParamControl* control) {
    connect(control, &ParamControl::committed, this, &CTransformDlg::RequestPreview);
}

void CTransformDlg::RequestPreview() {
    if (finished_) return;
    std::vector<int> parameters = Parameters();
    if (previewed_ && *previewed_ == parameters) return;
    ++previewCount_;
    Preview();
    previewed_ = std::move(parameters);
}

bool CTransformDlg::IsLarge() const {
    std::int64_t pixels = 0;
    for (const Entry& e : entries_)
        pixels += std::int64_t{DibWidth(e.source)} * DibHeight(e.source);
    return pixels > kBusyPixels;
}

void CTransformDlg::Install(Entry& entry, DibPtr block) {
    DibPtr old = entry.buffer->SetDib(std::move(block));
    if (old.get() == entry.source) entry.kept = std::move(old);
    // Otherwise `old` was a preview and is freed here.
}

void CTransformDlg::PreviewWith(const Effect& effect) {
    {
        const BusyPointer busy(IsLarge());
        for (Entry& e : entries_) {
            DibPtr result = effect(e.source);
            // Out of memory: the object shows its source until a preview succeeds.
            if (!result) {
                if (e.kept) Install(e, std::move(e.kept));
                continue;
            }
            Install(e, std::move(result));
        }
    }
    Repaint();
}

bool CTransformDlg::RestoreSources() {
    bool restored = false;
    for (Entry& e : entries_) {
        if (!e.kept) continue;  // the buffer still holds its source
        DibPtr preview = e.buffer->SetDib(std::move(e.kept));
        restored = true;
    }
    return restored;
}

void CTransformDlg::ShowSources() {
    if (RestoreSources()) Repaint();
}

void CTransformDlg::Repaint() {
    doc_.RepaintView();
    doc_.RefreshObjectsPanel();
}

void CTransformDlg::CommitWith(PixelKind kind, const Effect& effect) {
    // The previews go first, so that their memory serves the results; every result is made
    // before any object changes, so that running out of memory leaves the picture as it was.
    RestoreSources();
    std::vector<DibPtr> results;
    bool complete = true;
    {
        const BusyPointer busy(IsLarge());
        try {
            results.reserve(entries_.size());
            for (const Entry& e : entries_) {
                DibPtr result = effect(e.source);
                if (!result) {
                    complete = false;
                    break;
                }
                results.push_back(std::move(result));
            }
        } catch (const std::bad_alloc&) {
            complete = false;
        }
    }
    if (!complete) {
        results.clear();
        FinishOutOfMemory();
        return;
    }
    finished_ = true;
    auto action = std::make_unique<CPixelAction>(kind);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        CPixelBuffer* buffer = entries_[i].buffer.get();
        action->RecordImage(buffer, buffer->SetDib(std::move(results[i])));
    }
    if (action->Count() > 0) doc_.RecordAction(std::move(action));
    Repaint();
    QDialog::accept();
}

void CTransformDlg::FinishOutOfMemory() {
    finished_ = true;
    RestoreSources();
    Repaint();
    QDialog::reject();
    if (DocumentUi* ui = doc_.context().ui)
        ui->MessageBox(kOutOfMemoryText, "Error", MessageIcon::Error, MessageButtons::Ok);
}

void CTransformDlg::FinishUnchanged() {
    finished_ = true;
    RestoreSources();
    Repaint();
    QDialog::accept();
}

void CTransformDlg::accept() {
    if (finished_) return;
    // An edit box holding a typed value checks it when it loses the focus (Enter leaves the focus
    // where it is); a value it refuses keeps the dialog open with the focus back in the box.
    ok_->setFocus(Qt::OtherFocusReason);
    auto* refused = qobject_cast<CRangeEdit*>(QApplication::focusWidget());
    if (refused && isAncestorOf(refused)) return;
    OnOk();
}

void CTransformDlg::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    finished_ = true;
    if (RestoreSources()) Repaint();
    QDialog::reject();
}

void CTransformDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (placed_) return;
    placed_ = true;
    if (mainWindow_) {
        // The bottom-right corner of the dialog on that of the main window; the size stays.
        const QRect main = mainWindow_->window()->frameGeometry();
        const QSize frame = frameGeometry().size();
        move(main.right() - frame.width() + 1, main.bottom() - frame.height() + 1);
    }
    Started();
}

void CTransformDlg::closeEvent(QCloseEvent* event) {
    // The title-bar close acts as Cancel; the focus goes to Cancel first so that an edit box
    // losing it does not check its text.
    cancel_->setFocus(Qt::OtherFocusReason);
    QDialog::closeEvent(event);
}

}  // namespace mirabel
