// The "Rotate" dialog: five preset angles or a custom clockwise angle (0..360). Previews turn
// each object's kept block and move the object so that the turned image stays centred on where
// it was; OK records the kept blocks and positions in one "rotate" action.
#pragma once

#include "effects/dialogs/transform_dlg.h"

class QRadioButton;

namespace mirabel {

class CImageObject;

class CRotateDialog : public CTransformDlg {
    Q_OBJECT
public:
    enum class Mode { Left45 = 0, Left90 = 1, Turn180 = 2, Right45 = 3, Right90 = 4, Custom = 5 };
    // Degrees clockwise of each mode (the custom angle starts at 0).
    static int ModeAngle(Mode mode);

    CRotateDialog(CMirabelDoc& doc, QWidget* mainWindow, Mode mode);
    ~CRotateDialog() override;

    // The entry for the object's buffer and the object's position now.
    void AddObject(CImageObject* object);
    void AddSelectedObjects() override;

    Mode mode() const { return mode_; }
    ParamControl* angle() const { return angle_; }
    QRadioButton* modeButton(Mode mode) const { return buttons_[int(mode)]; }

    void reject() override;

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;
    void Started() override;

private:
    struct Placement {
        RefPtr<CImageObject> object;
        Point saved;
    };
    void Choose(Mode mode);
    // Moves object i so that a block of the given size stays centred on its saved place.
    void Place(std::size_t i, const std::uint8_t* block);
    void RestorePositions();

    Mode mode_;
    ParamControl* angle_ = nullptr;
    QRadioButton* buttons_[6] = {};
    std::vector<Placement> placements_;  // one per entry, same order
};

}  // namespace mirabel
