/*
 * Keeps a document's path, title and modified flag, and settles whether it may be closed. The base
 * new, open and save hooks touch no file: they clear the modified flag, and open and save also
 * record the path. Closing runs through SaveModified, which asks through one function pointer
 * shared by all documents and, on Save, hands over to the virtual DoFileSave.
 */
#include "platform/framework/document.h"

#include <QFileInfo>

#include "platform/framework/message_box.h"

namespace mirabel {

namespace {

SaveAnswer AskSaveWithMessageBox(const QString& title) {
    const QString text = QStringLiteral("Save changes to %1?").arg(title);
    switch (AppMessageBox(text, QString(), MessageIcon::Warning, MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            return SaveAnswer::Save;
        case MessageAnswer::No:
            return SaveAnswer::Discard;
        // Any result but Yes or No lands here, so dismissing the box keeps the document open.
        default:
            return SaveAnswer::Cancel;
    }
}

CDocument::AskSave g_askSave = &AskSaveWithMessageBox;

}  // namespace

CDocument::CDocument(QObject* parent) : QObject(parent) {}
CDocument::~CDocument() = default;

void CDocument::SetPath(const QString& path) {
    path_ = path;
    // An empty path leaves the title alone, so an untitled document keeps its numbered name.
    if (!path.isEmpty()) SetTitle(QFileInfo(path).fileName());
}

void CDocument::SetTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit titleChanged(title_);
}

void CDocument::SetModifiedFlag(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

bool CDocument::OnNewDocument() {
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path) {
    SetPath(path);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path) {
    SetPath(path);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::DoFileSave() {
    if (path_.isEmpty()) return false;
    return OnSaveDocument(path_);
}

bool CDocument::SaveModified() {
    if (!modified_) return true;
    switch (g_askSave(title_)) {
        case SaveAnswer::Save:
            // A failed save returns false and stops the close, so unsaved changes are not dropped.
            return DoFileSave();
        case SaveAnswer::Discard:
            return true;
        case SaveAnswer::Cancel:
            return false;
    }
    return false;
}

// Null restores the message box, so SaveModified can call the pointer unchecked.
void CDocument::SetAskSave(AskSave ask) { g_askSave = ask ? ask : &AskSaveWithMessageBox; }

}  // namespace mirabel
