#include "formats/dialogs/bmp_export_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace mirabel {

namespace {

struct Choice {
    const char* text;
    BmpColors mode;
};
constexpr Choice kChoices[] = {
    {"256 Colors", BmpColors::k256Colors},      {"16 Colors", BmpColors::k16Colors},
    {"Black && White", BmpColors::kBlackWhite}, {"High Colors", BmpColors::kHighColors},
    {"True Colors", BmpColors::kTrueColors},    {"16 Grays", BmpColors::k16Grays},
    {"256 Grays", BmpColors::k256Grays},
};

}  // namespace

CBmpExportDialog::CBmpExportDialog(const CPicture& picture, const AppSettings& settings,
                                   const QString& filter, const QString& defaultExtension,
                                   const QString& proposed, QWidget* parent)
    : CExportFileDialog(picture, settings, filter, defaultExtension, proposed, parent) {
    auto* group = new QGroupBox(QStringLiteral("Colors"), optionsPane());
    auto* grid = new QGridLayout(group);
    int i = 0;
    for (const Choice& c : kChoices) {
        auto* button = new QRadioButton(QString::fromLatin1(c.text), group);
        button->setChecked(c.mode == colors_);
        grid->addWidget(button, i % 4, i / 4);
        buttons_.emplace_back(c.mode, button);
        const BmpColors mode = c.mode;
        connect(button, &QRadioButton::clicked, this, [this, mode] {
            if (mode == colors_) return;
            colors_ = mode;
            RefreshPreview();
        });
        ++i;
    }
    optionsLayout()->addWidget(group);
}

QRadioButton* CBmpExportDialog::Button(BmpColors mode) const {
    for (const auto& [m, button] : buttons_)
        if (m == mode) return button;
    return nullptr;
}

DibPtr CBmpExportDialog::RenderPreview() const {
    // True and high colours map each pixel on its own and stay exact at any size; the palette
    // and grey modes build their palette from the whole picture, so a picture larger than the
    // preview is reduced at the size it is shown.
    if (colors_ == BmpColors::kTrueColors || colors_ == BmpColors::kHighColors) {
        const std::uint8_t* canvas = Canvas();
        return canvas ? ReduceForBmp(canvas, colors_) : nullptr;
    }
    const DibPtr shown = PreviewSizedCanvas();
    return shown ? ReduceForBmp(shown.get(), colors_) : nullptr;
}

}  // namespace mirabel
