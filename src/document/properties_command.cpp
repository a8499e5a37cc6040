/*
 * Runs the Properties command: checks the selection, opens the dialog through the document's ui
 * and records the action it returns.
 */
#include "document/properties_command.h"

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"

namespace mirabel {

CImageObject* PropertiesTarget(const CPicture& picture) {
    for (const RefPtr<CImageObject>& o : picture.objects)
        if (o->Visible() && o->Selected()) return o.get();
    return nullptr;
}

void OnObjectProperties(CMirabelDoc& document) {
    // Tested before looking for a target, which would otherwise silently take the first of several
    // objects.
    if (document.CountSelectedVisible() > 1) {
        if (document.context().ui)
            document.context().ui->MessageBox("Please select only one visible object!", "",
                                              MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    if (CImageObject* object = PropertiesTarget(document)) EditObjectProperties(document, *object);
}

void EditObjectProperties(CMirabelDoc& document, CImageObject& object) {
    DocumentUi* ui = document.context().ui;
    if (!ui) return;
    // The object stays alive through the dialog even if something else drops it.
    RefPtr<CImageObject> hold(&object);
    std::unique_ptr<CPropertiesAction> action = ui->EditObjectProperties(object, document);
    // Null means there is nothing to record, so the document's action list and the panel are left
    // alone.
    if (!action) return;
    document.RecordAction(std::move(action));
    document.RefreshObjectsPanel();
}

}  // namespace mirabel
