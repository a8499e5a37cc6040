// Printing the view's picture: the canvas at actual size on white, scaled to fit the page.
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstring>

#include "model/composite.h"
#include "view/mirabel_view.h"

namespace mirabel {

// Returns a null image without a document, with an empty canvas or when the bitmap cannot be
// allocated; PrintTo then paints nothing.
QImage CMirabelView::RenderForPrint() const {
    if (!doc_ || doc_->canvasWidth < 1 || doc_->canvasHeight < 1) return QImage();
    DibPtr dib = CreateFilledDib(doc_->canvasWidth, doc_->canvasHeight, 0xFFFFFF, 255);
    if (!dib) return QImage();
    doc_->Draw(dib.get(), {0, 0}, 1);
    QImage image(doc_->canvasWidth, doc_->canvasHeight, QImage::Format_RGB32);
    const ConstDib32View v = ConstView32(dib.get());
    // Copied row by row through both accessors, so neither side's row order or padding matters.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), v.Row(y), std::size_t(image.width()) * 4);
    return image;
}

void CMirabelView::PrintTo(QPrinter* printer) const {
    const QImage image = RenderForPrint();
    if (image.isNull()) return;
    QPainter painter(printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Fits the page first; the cap below then counts 96 picture pixels as one inch. At 300 dpi a
    // picture 480 wide is held to 1500 device pixels, while one 1200 wide could take 3750 and is
    // limited by the page instead.
    size.scale(page.size(), Qt::KeepAspectRatio);
    // Never enlarge a small picture beyond its printed actual size.
    if (size.width() > image.width() * printer->resolution() / 96)
        size = image.size() * printer->resolution() / 96;
    painter.drawImage(QRect(page.topLeft(), size), image);
}

void CMirabelView::OnFilePrint() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(&printer);
}

void CMirabelView::OnFilePrintPreview() {
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, this);
    // Connected before exec, which blocks while the dialog asks for its pages. Each request
    // renders the picture again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PrintTo(p); });
    dialog.exec();
}

}  // namespace mirabel
