/*
 * Shows the size and frame count of the selected AVI and plays it beside the file list. Each path
 * from FollowSelection goes to OnFileChanged, which remembers it and calls Probe only while
 * settings_.AutoPlay is nonzero. Probe fills the three labels and restarts the player, or falls
 * back to Clear, which empties the labels and closes the player. The checkbox flips the same
 * setting and runs Probe on the remembered path or Clear.
 */
#include "formats/dialogs/browse_video_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "formats/avi_reader.h"
#include "formats/dialogs/follow_selection.h"
#include "formats/dialogs/save_dialog_setup.h"
#include "formats/dialogs/value_rows.h"
#include "formats/dialogs/video_player.h"
#include "platform/framework/file_dialog.h"
#include "platform/settings/settings.h"

namespace mirabel {

CBrowseVideoDialog::CBrowseVideoDialog(AppSettings& settings, const QString& caption,
                                       const QString& filter, QWidget* parent)
    : QFileDialog(parent, caption), settings_(settings) {
    // The preview column is added to the dialog's own grid layout further down, which only Qt's
    // widget dialog has; a native dialog would not show it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(ConvertFilter(filter));

    auto* frame = new QGroupBox(this);
    auto* column = new QVBoxLayout(frame);
    auto* values = new QGridLayout;
    width_ = AddValueRow(values, frame, "Width:", 0);
    height_ = AddValueRow(values, frame, "Height:", 1);
    frames_ = AddValueRow(values, frame, "Frames:", 2);
    column->addLayout(values);
    box_ = new QCheckBox(QStringLiteral("Auto &play"), frame);
    box_->setChecked(settings_.AutoPlay != 0);
    column->addWidget(box_);
    auto* area = new QFrame(frame);
    area->setObjectName(QStringLiteral("videoArea"));
    area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    area->setFixedSize(164, 124);
    area_ = area;
    player_ = new CVideoPlayer(area_);
    column->addWidget(area_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(frame, 0, grid->columnCount(), grid->rowCount(), 1);
    // The preview column takes room from the file list: open wide enough that the list
    // still shows names, sizes and dates in full.
    resize(860, 480);
    FitFileColumns(*this);

    FollowSelection(*this, [this](const QString& path) { OnFileChanged(path); });
    // clicked fires for the user's clicks but not for setChecked, so filling the box from the
    // setting above cannot flip the setting back.
    connect(box_, &QCheckBox::clicked, this, [this] {
        settings_.AutoPlay = settings_.AutoPlay ? 0 : 1;
        if (settings_.AutoPlay)
            Probe(current_);
        else
            Clear();
    });
}

QString CBrowseVideoDialog::widthText() const { return width_->text(); }
QString CBrowseVideoDialog::heightText() const { return height_->text(); }
QString CBrowseVideoDialog::framesText() const { return frames_->text(); }

void CBrowseVideoDialog::OnFileChanged(const QString& path) {
    // Kept even while Auto play is off, so that ticking the box later can probe the file already
    // selected.
    current_ = path;
    if (settings_.AutoPlay) Probe(path);
}

void CBrowseVideoDialog::Probe(const QString& path) {
    CAviReader header;
    if (path.isEmpty() || !QFileInfo(path).isFile() || !header.ReadHeader(path.toStdString())) {
        // A file that does not probe shows nothing, not the previous file's video.
        Clear();
        return;
    }
    width_->setText(QString::number(header.Width()));
    height_->setText(QString::number(header.Height()));
    frames_->setText(QString::number(header.TotalFrames()));
    // The labels come from the header alone, so they stay filled even when the player cannot open
    // the file.
    player_->Close();
    // contentsRect leaves out the sunken border, so the video does not cover it.
    if (player_->Open(path, area_->contentsRect())) player_->Play();
}

void CBrowseVideoDialog::Clear() {
    width_->clear();
    height_->clear();
    frames_->clear();
    player_->Close();
}

}  // namespace mirabel
