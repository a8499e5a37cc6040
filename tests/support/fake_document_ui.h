// A scripted user interface for the document: records messages, progress and the questions
// asked, and gives the answers a test sets up; and everything a document needs, owned by the test.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "platform/settings/settings.h"

namespace mirabel::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    std::string informative = {};  // the text under the message, empty when none
};

// Keeps every progress report.
class RecordingProgress : public ProgressSink {
public:
    std::vector<int> reports;
    void ReportProgress(int percent) override { reports.push_back(percent); }
};

class FakeDocumentUi : public DocumentUi {
public:
    RecordingProgress progress;
    std::vector<ShownMessage> messages;
    std::vector<QString> progressLabels;
    int openProgress = 0;

    // New Image: null answers Cancel; otherwise it edits the settings as the user would.
    std::function<void(AppSettings&)> newImage;
    int newImageAsked = 0;
    // The save dialog: the name to answer (empty: Cancel) and the names it proposed.
    QString saveName;
    std::vector<QString> proposedNames;
    QStringList imageFiles;
    QString aviFile;
    QString aviCaption;
    bool resizeOk = false;
    ResizeChoice resizeChoice;
    int resizeW0 = 0, resizeH0 = 0;
    bool resizeKeep = false;

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons, const std::string& informative = {}) override {
        messages.push_back({text, caption, icon, informative});
        return MessageAnswer::Ok;
    }
    bool AskNewImage(AppSettings& settings) override {
        ++newImageAsked;
        if (!newImage) return false;
        newImage(settings);
        return true;
    }
    QString AskSaveFileName(const QString& proposed) override {
        proposedNames.push_back(proposed);
        return saveName;
    }
    QStringList AskImageFiles() override { return imageFiles; }
    QString AskAviFile(const QString& caption) override {
        aviCaption = caption;
        return aviFile;
    }
    bool AskResize(int w0, int h0, bool keep, ResizeChoice& choice) override {
        resizeW0 = w0;
        resizeH0 = h0;
        resizeKeep = keep;
        if (resizeOk) choice = resizeChoice;
        return resizeOk;
    }
    // Properties: the objects the dialog was asked for; the script stands for the user and
    // answers the action (null: Cancel or nothing changed).
    std::vector<CImageObject*> propertiesAsked;
    std::function<std::unique_ptr<CPropertiesAction>(CImageObject&, DocumentObserver&)> properties;
    std::unique_ptr<CPropertiesAction> EditObjectProperties(CImageObject& object,
                                                            DocumentObserver& document) override {
        propertiesAsked.push_back(&object);
        return properties ? properties(object, document) : nullptr;
    }
    ProgressSink* BeginProgress(const QString& label) override {
        progressLabels.push_back(label);
        ++openProgress;
        return &progress;
    }
    void EndProgress() override { --openProgress; }
};

// Everything a document needs, owned by the test.
struct DocEnvironment {
    AppSettings settings;
    ObjectNamer namer;
    FakeDocumentUi ui;
    DocumentContext context;
    DocEnvironment() {
        context.settings = &settings;
        context.namer = &namer;
        context.ui = &ui;
    }
};

}  // namespace mirabel::testing
