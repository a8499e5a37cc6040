// The document's scripted user interface (fake_document_ui.h), and small image files written by
// Qt's own image writers (independent of the program's codecs).
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "support/fake_document_ui.h"

namespace mirabel::testing {

// A w x h image file of one colour, written by Qt.
inline QString WriteImageFile(const QTemporaryDir& dir, const QString& name, int w, int h,
                              QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

}  // namespace mirabel::testing
