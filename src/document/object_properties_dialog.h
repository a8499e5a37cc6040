// The "Properties" dialog of one object: name, visibility, transparency, position, lock and
// size. Every change applies to the object at once, so the view and the objects panel show it
// while the dialog is open; OK keeps the changes and hands back one action holding the values
// the dialog opened with, Cancel (Esc, closing the window) puts everything back.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "dib/dib.h"
#include "document/dialog_fields.h"
#include "document/properties_sizing.h"
#include "model/image_object.h"
#include "model/ref_object.h"
#include "undo/object_actions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace mirabel {

class DocumentObserver;

enum class PropertiesField { Transparency, Left, Top, Width, Height };

class CObjectPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 48;

    // The dialog places itself at the bottom-right corner of the parent's window.
    CObjectPropertiesDialog(CImageObject& object, DocumentObserver& document,
                            QWidget* parent = nullptr);
    ~CObjectPropertiesDialog() override;

    // After OK: the action with the values the dialog opened with, or null when nothing
    // changed (and after Cancel).
    std::unique_ptr<CPropertiesAction> TakeAction() { return std::move(action_); }

    const RangeField& field(PropertiesField which) const { return fields_[int(which)]; }
    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* visibleBox() const { return visible_; }
    QCheckBox* lockBox() const { return lock_; }
    QCheckBox* ratioBox() const { return ratio_; }
    QComboBox* unitBox() const { return unit_; }
    QPushButton* okButton() const { return ok_; }
    const PropertiesSizing& sizing() const { return sizing_; }

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Commit(PropertiesField which, int value);
    void ApplySize();
    void ShowSizeFields();
    void EnablePosition();
    void Changed();
    void Restore();
    std::unique_ptr<CPropertiesAction> MakeAction();
    bool CommitFocusedField();

    RefPtr<CImageObject> object_;
    DocumentObserver& document_;
    // The values the dialog opened with.
    std::string initialName_;
    Point initialPosition_;
    std::uint8_t initialTransparency_ = 0;
    bool initialLocked_ = false;
    bool initialVisible_ = false;
    // The initial pixels once a rescale took them out of the buffer; null while the buffer holds
    // them.
    DibPtr initialImage_;
    PropertiesSizing sizing_;

    QLineEdit* name_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QCheckBox* ratio_ = nullptr;
    QComboBox* unit_ = nullptr;
    QPushButton* ok_ = nullptr;
    RangeField fields_[5];
    std::unique_ptr<CPropertiesAction> action_;
    bool finished_ = false;
    bool placed_ = false;
};

}  // namespace mirabel
