// The top of the objects panel: the display filter, the transparency field with its spin, the
// four command buttons and the thumbnail size. It tells what the user chose through signals;
// the panel bar joins it to the list and the commands.
#pragma once

#include <QWidget>

class QComboBox;
class QRadioButton;
class QToolButton;

namespace mirabel {

struct AppSettings;
class CDigitEdit;
class CImageButton;

class CObjectPanelPage : public QWidget {
    Q_OBJECT
public:
    explicit CObjectPanelPage(AppSettings* settings, QWidget* parent = nullptr);

    // No selection: Duplicate, Delete, the field and its spin are disabled and the field empty;
    // otherwise they are enabled and the field shows the common transparency (empty when mixed).
    void UpdateControls(int count, int transparency);
    // All four buttons follow; the field and its spin are disabled either way.
    void EnableForDocument(bool enabled);
    // New Object and the commands button.
    void EnableCreation(bool enabled);

    CImageButton* newButton() const { return new_; }
    CImageButton* duplicateButton() const { return duplicate_; }
    CImageButton* deleteButton() const { return delete_; }
    CImageButton* commandsButton() const { return commands_; }
    CDigitEdit* transparencyEdit() const { return edit_; }
    QToolButton* spinUp() const { return up_; }
    QToolButton* spinDown() const { return down_; }
    QRadioButton* allObjectsRadio() const { return all_; }
    QRadioButton* visibleOnlyRadio() const { return visibleOnly_; }
    QComboBox* sizeCombo() const { return size_; }

signals:
    // ShowAllItems took a new value.
    void showAllChanged(bool showAll);
    void thumbnailSizeChosen(int k);
    void transparencyChosen(int value);
    void newObjectClicked();
    void duplicateClicked();
    void deleteClicked();
    void commandsClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetShowAll(bool showAll);
    // One step of the spin: the field shows the new value, which is applied.
    void Step(int delta);

    AppSettings* settings_;
    QRadioButton* all_ = nullptr;
    QRadioButton* visibleOnly_ = nullptr;
    CDigitEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    CImageButton* new_ = nullptr;
    CImageButton* duplicate_ = nullptr;
    CImageButton* delete_ = nullptr;
    CImageButton* commands_ = nullptr;
    QComboBox* size_ = nullptr;
};

}  // namespace mirabel
