// What the document asks of the user interface beyond message boxes: the New Image and Resize
// Image dialogs, the file dialogs and the status-bar progress. The program answers with real
// dialogs (qt_doc_ui.h); tests with a scripted fake.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/services/progress.h"
#include "platform/services/ui_services.h"
#include "undo/object_actions.h"

namespace mirabel {

struct AppSettings;
class DocumentObserver;

// The pixel size Resize Image asks for, and the keep-ratio flag the dialog ended with.
struct ResizeChoice {
    int width = 0;
    int height = 0;
    bool keepRatio = true;
};

class DocumentUi : public UiServices {
public:
    // The "New Image" dialog, preset from the settings; OK writes the choice back into them.
    // False when cancelled.
    virtual bool AskNewImage(AppSettings& settings) = 0;
    // The native save dialog proposing a name (empty: none); empty result when cancelled.
    virtual QString AskSaveFileName(const QString& proposed) = 0;
    // "Add Image File(s)": several image files; empty when cancelled.
    virtual QStringList AskImageFiles() = 0;
    // A video file ("Add AVI", "Open AVI File"), the dialog titled caption; empty when cancelled.
    virtual QString AskAviFile(const QString& caption) = 0;
    // The "Resize Image" dialog for a canvas of w0 x h0; false when cancelled.
    virtual bool AskResize(int w0, int h0, bool keepRatio, ResizeChoice& choice) = 0;
    // The "Properties" dialog of one object, applying every change to it at once (repainting
    // through the document). OK: the action holding the values it opened with, or null when
    // nothing changed; Cancel: null, with the object as it was.
    virtual std::unique_ptr<CPropertiesAction> EditObjectProperties(CImageObject& object,
                                                                    DocumentObserver& document) = 0;

    // Status text with the progress bar at 0 of 0..100 until EndProgress; the sink may be null.
    virtual ProgressSink* BeginProgress(const QString& label) = 0;
    virtual void EndProgress() = 0;
};

}  // namespace mirabel
