/*
 * Answers the document's questions by running modal Qt dialogs over the main frame and handing
 * back plain values. A cancelled dialog comes back as an empty name, an empty list or false, so
 * the caller needs no dialog type. The settings pointer is optional and decides between the browse
 * dialogs and the simpler file pickers. Progress is the one thing kept between calls:
 * BeginProgress creates a scope and EndProgress destroys it.
 */
#include "app/qt_doc_ui.h"

#include <QFileDialog>

#include "controls/progress_status_bar.h"
#include "document/new_image_dialog.h"
#include "document/object_properties_dialog.h"
#include "document/resize_dialog.h"
#include "formats/dialogs/browse_image_dialog.h"
#include "formats/dialogs/browse_video_dialog.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "shell/main_frame.h"

namespace mirabel {

QString NativeSaveFilter() { return QStringLiteral("Tolvane Mirabel File(*.mrb)|*.mrb||"); }
QString AviOpenFilter() { return QStringLiteral("Microsoft AVI Files(*.avi)|*.avi||"); }

// The frame is passed as a function and asked for at each use, so this object can be built before
// the frame exists and holds no pointer that could outlive it.
QtDocumentUi::QtDocumentUi(std::function<CMainFrame*()> frame, QString openFilter)
    : frame_(std::move(frame)), openFilter_(std::move(openFilter)) {}
// Defined here because the header just forward-declares ProgressScope, and the unique_ptr needs
// the complete type to destroy it.
QtDocumentUi::~QtDocumentUi() = default;

MessageAnswer QtDocumentUi::MessageBox(const std::string& text, const std::string& caption,
                                       MessageIcon icon, MessageButtons buttons,
                                       const std::string& informative) {
    return AppMessageBox(QString::fromStdString(text), QString::fromStdString(caption), icon,
                         buttons, frame_(), QString::fromStdString(informative));
}

bool QtDocumentUi::AskNewImage(AppSettings& settings) {
    CNewImageDialog dialog(settings, frame_());
    return dialog.exec() == QDialog::Accepted;
}

QString QtDocumentUi::AskSaveFileName(const QString& proposed) {
    QFileDialog dialog(frame_(), QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ConvertFilter(NativeSaveFilter()));
    // Qt appends this when the typed name has no suffix: "picture" comes back as "picture.mrb".
    dialog.setDefaultSuffix(QStringLiteral("mrb"));
    // The native writer replaces a file only after a complete write; no extra question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A document without a name proposes nothing, and the dialog then opens with its file name
    // empty.
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

QStringList QtDocumentUi::AskImageFiles() {
    // Until SetSettings has been called there is nothing to pass to the browse dialog, so the
    // plain picker asks with the same title and filter.
    if (!settings_)
        return GetOpenFileNames(frame_(), QStringLiteral("Add Image File(s)"), openFilter_);
    CBrowseImageDialog dialog(*settings_, QStringLiteral("Add Image File(s)"), openFilter_, true,
                              frame_());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString QtDocumentUi::AskAviFile(const QString& caption) {
    if (!settings_) return GetOpenFileName(frame_(), caption, AviOpenFilter());
    CBrowseVideoDialog dialog(*settings_, caption, AviOpenFilter(), frame_());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

// Writes choice when the dialog is accepted; after a cancel it still holds the caller's values.
bool QtDocumentUi::AskResize(int w0, int h0, bool keepRatio, ResizeChoice& choice) {
    CResizeDialog dialog(w0, h0, keepRatio, frame_());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = {dialog.newWidth(), dialog.newHeight(), dialog.keepRatio()};
    return true;
}

std::unique_ptr<CPropertiesAction> QtDocumentUi::EditObjectProperties(CImageObject& object,
                                                                      DocumentObserver& document) {
    CObjectPropertiesDialog dialog(object, document, frame_());
    // The dialog's result is not examined. TakeAction is asked after either way of closing, and
    // the action it gives passes to the caller.
    dialog.exec();
    return dialog.TakeAction();
}

// Starting again without EndProgress replaces the running scope: the new one is built first, then
// the old one is destroyed. With no frame the scope gets a null status bar.
ProgressSink* QtDocumentUi::BeginProgress(const QString& label) {
    CMainFrame* frame = frame_();
    progress_ =
        std::make_unique<ProgressScope>(frame ? frame->progressStatusBar() : nullptr, label);
    return progress_->sink();
}

// Destroys the scope, which ends the progress; a call with none running does nothing.
void QtDocumentUi::EndProgress() { progress_.reset(); }

}  // namespace mirabel
