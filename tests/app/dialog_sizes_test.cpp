// Every dialog of the program at 100 % and at 200 % (QT_SCALE_FACTOR=2): each opens at least as
// wide as its title needs, no label, button, field or colour button is smaller than it needs to
// show its contents, and the layout in logical pixels is the same at both scales. The 200 % run
// is this program again in a child process, since the scale is read when the application starts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "app/mirabel_app.h"
#include "controls/color_button.h"
#include "controls/dialog_fit.h"
#include "dib/dib.h"
#include "document/mirabel_doc.h"
#include "document/new_image_dialog.h"
#include "document/object_properties_dialog.h"
#include "document/resize_dialog.h"
#include "effects/dialogs/adjust_bc_dialog.h"
#include "effects/dialogs/adjust_hsl_dialog.h"
#include "effects/dialogs/adjust_rgb_dialog.h"
#include "effects/dialogs/blur_dialog.h"
#include "effects/dialogs/emboss_dialog.h"
#include "effects/dialogs/rotate_dialog.h"
#include "effects/dialogs/sharpness_dialog.h"
#include "effects/dialogs/sunspot_dialog.h"
#include "formats/dialogs/bmp_export_dialog.h"
#include "formats/dialogs/browse_image_dialog.h"
#include "formats/dialogs/browse_video_dialog.h"
#include "formats/dialogs/cursor_export_dialog.h"
#include "formats/dialogs/gif_export_dialog.h"
#include "formats/dialogs/jpg_export_dialog.h"
#include "formats/dialogs/psd_open_fashion_dialog.h"
#include "formats/dialogs/tga_export_dialog.h"
#include "formats/dialogs/tiff_export_dialog.h"
#include "model/image_object.h"
#include "shell/about_dialog.h"
#include "shell/preferences_dialog.h"
#include "support/fake_document_ui.h"
#include "view/tools/add_text_dialog.h"
#include "view/tools/banner_choice.h"
#include "view/tools/fill_banner_dialog.h"

namespace mirabel {
namespace {

constexpr char kOutputVariable[] = "MIRABEL_DIALOG_SIZES_OUT";

// What the dialogs are opened on: a document with one selected object.
struct Fixture {
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    QWidget mainWindow;
    RefPtr<CImageObject> object;

    Fixture() {
        doc.canvasWidth = 64;
        doc.canvasHeight = 48;
        auto buffer = MakeRef<CPixelBuffer>();
        DibPtr dib = CreateDib(64, 48, 32, 0);
        const Dib32View v = View32(dib.get());
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) v.Row(y)[x] = 0xFF000000u | std::uint32_t(x * 4 << 8);
        buffer->SetDib(std::move(dib));
        buffer->SetSelected(true);
        object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetVisible(true);
        doc.objects.AddTail(object.get());
        mainWindow.setGeometry(50, 50, 1000, 800);
    }
};

struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Fixture&)> make;
};

template <class D, class... Args>
std::unique_ptr<QDialog> Make(Args&&... args) {
    return std::make_unique<D>(std::forward<Args>(args)...);
}

const QString kSaveFilter = QStringLiteral("Pictures (*.png)|*.png||");

std::vector<DialogCase> Dialogs() {
    using Rotate = CRotateDialog::Mode;
    return {
        {"New Image", [](Fixture& f) { return Make<CNewImageDialog>(f.env.settings); }},
        {"Resize Image", [](Fixture&) { return Make<CResizeDialog>(640, 480, true); }},
        {"Properties", [](Fixture& f) { return Make<CObjectPropertiesDialog>(*f.object, f.doc); }},
        {"Preferences", [](Fixture& f) { return Make<CPreferencesDlg>(f.env.settings); }},
        {"About Tolvane Mirabel", [](Fixture&) { return Make<CAboutDlg>(AboutLinks{}); }},
        {"Open PSD File...",
         [](Fixture&) { return Make<CPsdOpenFashionDialog>(PsdOpenSettings{}); }},
        {"Blur", [](Fixture& f) { return Make<CBlurDialog>(f.doc, &f.mainWindow, false); }},
        {"Gaussian Blur", [](Fixture& f) { return Make<CBlurDialog>(f.doc, &f.mainWindow, true); }},
        {"Sharpness", [](Fixture& f) { return Make<CSharpnessDialog>(f.doc, &f.mainWindow); }},
        {"Emboss", [](Fixture& f) { return Make<CEmbossDialog>(f.doc, &f.mainWindow); }},
        {"Sunspot", [](Fixture& f) { return Make<CSunspotDialog>(f.doc, &f.mainWindow); }},
        {"Adjust BC", [](Fixture& f) { return Make<CAdjustBCDialog>(f.doc, &f.mainWindow); }},
        {"Adjust RGB", [](Fixture& f) { return Make<CAdjustRGBDialog>(f.doc, &f.mainWindow); }},
        {"Adjust HSL", [](Fixture& f) { return Make<CAdjustHSLDialog>(f.doc, &f.mainWindow); }},
        {"Rotate",
         [](Fixture& f) { return Make<CRotateDialog>(f.doc, &f.mainWindow, Rotate::Custom); }},
        {"Add Text", [](Fixture&) { return Make<CAddTextDialog>(BannerChoice{}); }},
        {"Fill Banner", [](Fixture&) { return Make<CFillBannerDialog>(BannerFill{}); }},
        {"Open",
         [](Fixture& f) {
             return Make<CBrowseImageDialog>(f.env.settings, QStringLiteral("Open"),
                                             ImageOpenFilter(), false);
         }},
        {"Add Image(s)",
         [](Fixture& f) {
             return Make<CBrowseImageDialog>(f.env.settings, QStringLiteral("Add Image(s)"),
                                             ImageOpenFilter(), true);
         }},
        {"Add AVI",
         [](Fixture& f) {
             return Make<CBrowseVideoDialog>(f.env.settings, QStringLiteral("Add AVI"),
                                             QStringLiteral("Microsoft AVI Files(*.avi)|*.avi||"));
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CJpgExportDialog>(f.doc, f.env.settings, kSaveFilter,
                                           QStringLiteral("jpg"), QString());
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CGifExportDialog>(f.env.settings, kSaveFilter, QStringLiteral("gif"),
                                           QString());
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CBmpExportDialog>(f.doc, f.env.settings, kSaveFilter,
                                           QStringLiteral("bmp"), QString());
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CTiffExportDialog>(f.doc, f.env.settings, kSaveFilter,
                                            QStringLiteral("tif"), QString());
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CTgaExportDialog>(f.doc, f.env.settings, kSaveFilter,
                                           QStringLiteral("tga"), QString());
         }},
        {"Save As",
         [](Fixture& f) {
             return Make<CCursorExportDialog>(f.doc, kSaveFilter, QStringLiteral("cur"), QString());
         }},
    };
}

// A control that shows text or a value, and so must not be smaller than it asks to be.
bool MustFit(const QWidget* w) {
    // Cells and editors of lists, and the text field inside a drop-down or spin: their
    // container is what is checked.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

QString Text(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    return QString();
}

QString Describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\" %3x%4 (needs %5x%6)")
        .arg(QString::fromLatin1(w->metaObject()->className()), Text(w))
        .arg(w->width())
        .arg(w->height())
        .arg(w->minimumSizeHint().width())
        .arg(w->minimumSizeHint().height());
}

// Shows the dialog as exec() would and lists what is cut or squashed in it.
QStringList Problems(QDialog& dialog) {
    dialog.show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QStringList problems;
    if (dialog.width() < TitleBarWidth(dialog))
        problems << QStringLiteral("title cut: %1 wide, needs %2")
                        .arg(dialog.width())
                        .arg(TitleBarWidth(dialog));
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog) || !MustFit(w)) continue;
        QSize need = w->minimumSizeHint();
        // A control given a fixed width or height without text of its own is drawn that way on
        // purpose (the arrows of a spin beside its number field).
        if (Text(w).isEmpty()) {
            if (w->minimumWidth() == w->maximumWidth()) need.setWidth(0);
            if (w->minimumHeight() == w->maximumHeight()) need.setHeight(0);
        }
        // Wrapped text needs its lines' height at the width it got.
        if (auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
            need.setHeight(label->heightForWidth(label->width()));
        // A drop-down list narrower than its longest entry elides it (its list shows it whole);
        // the entry shown must still be readable.
        if (qobject_cast<const QComboBox*>(w))
            need.setWidth(std::min(need.width(), 24 * w->fontMetrics().averageCharWidth()));
        if (w->width() < need.width() || w->height() < need.height())
            problems << QStringLiteral("squashed: ") + Describe(w);
    }
    for (const CColorButton* button : dialog.findChildren<CColorButton*>()) {
        if (!button->isVisibleTo(&dialog)) continue;
        // The swatch beside the arrow shows the colour: at least two lines of text wide.
        if (button->width() - 23 < 2 * button->fontMetrics().height())
            problems << QStringLiteral("colour hidden: ") + Describe(button);
    }
    return problems;
}

using Sizes = std::map<std::string, QSize>;

// Opens every dialog at the scale this process runs with; checks it and notes its size.
Sizes CheckEveryDialog() {
    InstallDialogFitting(QCoreApplication::instance());
    Sizes sizes;
    std::map<std::string, int> seen;
    for (const DialogCase& c : Dialogs()) {
        Fixture fixture;
        std::unique_ptr<QDialog> dialog = c.make(fixture);
        const std::string key = std::string(c.title) + "#" + std::to_string(seen[c.title]++);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title)) << key;
        const QStringList problems = Problems(*dialog);
        EXPECT_TRUE(problems.isEmpty()) << key << " at " << dialog->devicePixelRatioF() << "x:\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
        sizes[key] = dialog->size();
        dialog->reject();
    }
    return sizes;
}

TEST(DialogSizes, NothingIsCutOrSquashedAtThisScale) {
    const Sizes sizes = CheckEveryDialog();
    const QByteArray out = qgetenv(kOutputVariable);
    if (out.isEmpty()) return;
    QFile file(QString::fromLocal8Bit(out));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    const qreal ratio = qApp->devicePixelRatio();
    file.write(QByteArray::number(ratio) + '\n');
    for (const auto& [key, size] : sizes)
        file.write(QByteArray::fromStdString(key) + '\t' + QByteArray::number(size.width()) + '\t' +
                   QByteArray::number(size.height()) + '\n');
}

// Runs the check above in a child process on a screen of 640 x 400 logical pixels (a small
// screen at 200 %, where a dialog opens no larger than two thirds of it) at the given scale;
// returns the sizes it measured.
Sizes MeasureInChild(int scale, const QTemporaryDir& dir) {
    const QString config = dir.filePath(QStringLiteral("screen%1.json").arg(scale));
    {
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                  "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                  "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(640 * scale)
                       .arg(400 * scale)
                       .toUtf8());
    }
    const QString out = dir.filePath(QStringLiteral("sizes%1.txt").arg(scale));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QString::fromLatin1(kOutputVariable), out);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DialogSizes.NothingIsCutOrSquashedAtThisScale")});
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << "at " << scale << "x:\n" << child.readAll().toStdString();

    Sizes sizes;
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(file.readLine().trimmed(), QByteArray::number(scale)) << "device pixel ratio";
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() == 3)
            sizes[fields[0].toStdString()] = QSize(fields[1].toInt(), fields[2].toInt());
    }
    return sizes;
}

TEST(DialogSizes, AtTwiceTheScaleEveryDialogFitsAndKeepsItsLayout) {
    if (!qEnvironmentVariableIsEmpty(kOutputVariable)) GTEST_SKIP() << "inside a measuring run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Sizes normal = MeasureInChild(1, dir);
    const Sizes doubled = MeasureInChild(2, dir);
    ASSERT_FALSE(normal.empty());
    ASSERT_EQ(doubled.size(), normal.size());
    // In logical pixels a dialog is as large at 200 % as at 100 % (text metrics may round a
    // little differently).
    for (const auto& [key, size] : normal) {
        ASSERT_TRUE(doubled.count(key)) << key;
        const QSize other = doubled.at(key);
        EXPECT_LE(std::abs(other.width() - size.width()), std::max(4, size.width() / 20))
            << key << ": " << size.width() << " wide at 100 %, " << other.width() << " at 200 %";
        EXPECT_LE(std::abs(other.height() - size.height()), std::max(4, size.height() / 20))
            << key << ": " << size.height() << " high at 100 %, " << other.height() << " at 200 %";
    }
}

}  // namespace
}  // namespace mirabel
