// The document's user interface in the running program: message boxes captioned with the
// application title, the file dialogs, the New Image, Resize Image and Properties dialogs and the
// main frame's status-bar progress.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "document/doc_ui.h"

namespace mirabel {

class CMainFrame;
class ProgressScope;

class QtDocumentUi : public DocumentUi {
public:
    // openFilter is the image filter of File Open, which Add Image(s) shares.
    QtDocumentUi(std::function<CMainFrame*()> frame, QString openFilter);
    ~QtDocumentUi() override;
    // The settings the browse dialogs read and write (their preview and auto-play switches).
    void SetSettings(AppSettings* settings) { settings_ = settings; }

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons, const std::string& informative = {}) override;
    bool AskNewImage(AppSettings& settings) override;
    QString AskSaveFileName(const QString& proposed) override;
    QStringList AskImageFiles() override;
    QString AskAviFile(const QString& caption) override;
    bool AskResize(int w0, int h0, bool keepRatio, ResizeChoice& choice) override;
    std::unique_ptr<CPropertiesAction> EditObjectProperties(CImageObject& object,
                                                            DocumentObserver& document) override;
    ProgressSink* BeginProgress(const QString& label) override;
    void EndProgress() override;

private:
    std::function<CMainFrame*()> frame_;
    QString openFilter_;
    AppSettings* settings_ = nullptr;
    std::unique_ptr<ProgressScope> progress_;
};

// The filters of the document's file dialogs.
QString NativeSaveFilter();
QString AviOpenFilter();

}  // namespace mirabel
