/*
 * Carries pictures between the document and the system clipboard. Copying serialises the pieces
 * into one private block; pasting takes two steps, TakeClipboardItems turning the clipboard's
 * content into owned items and PasteItems adding them to the document as a single undoable change.
 * Lack of memory travels as std::bad_alloc, which keeps it apart from an empty result, meaning
 * nothing usable was there.
 */
#include "document/clipboard_exchange.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <new>

#include "document/mirabel_doc.h"
#include "model/naming.h"
#include "undo/list_actions.h"

namespace mirabel {

void PutOnClipboard(const std::vector<ClipboardPiece>& pieces) {
    const std::vector<std::uint8_t> block = WriteClipboardBlock(pieces);
    auto* data = new QMimeData;
    // QByteArray copies the bytes here, so the block may go out of scope afterwards.
    data->setData(QString::fromLatin1(kClipboardMimeType),
                  QByteArray(reinterpret_cast<const char*>(block.data()),
                             static_cast<qsizetype>(block.size())));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Looks only at the formats offered and decodes nothing; a malformed private block still answers
// true, and the paste then yields no items.
bool ClipboardOffersPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasFormat(QString::fromLatin1(kClipboardMimeType)) || data->hasImage());
}

DibPtr ReadClipboardDib(const QImage& image) {
    if (image.isNull()) return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // A picture on the clipboard that memory cannot hold fails the paste with the
    // out-of-memory message instead of pasting nothing without a word.
    if (rgb.isNull()) throw std::bad_alloc();
    DibPtr dib = CreateDib(rgb.width(), rgb.height(), 32, 0);
    if (!dib) throw std::bad_alloc();
    const Dib32View view = View32(dib.get());
    // Copied row by row through each side's own row access, since the two may pad or order their
    // rows differently.
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::uint32_t* out = view.Row(y);
        // Forces the top byte to opaque: 0x00102030 becomes 0xFF102030.
        for (int x = 0; x < rgb.width(); ++x) out[x] = in[x] | 0xFF000000u;
    }
    return dib;
}

std::vector<ClipboardItem> TakeClipboardItems() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    const QString mime = QString::fromLatin1(kClipboardMimeType);
    // Once the private format is present the image branch is never reached, even if the block
    // cannot be read.
    if (data->hasFormat(mime)) {
        const QByteArray bytes = data->data(mime);
        ClipboardRead read =
            ReadClipboardPictures(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size()));
        // Relies on the wording of the reader's reason: if its ending changes, running out of
        // memory turns into an empty paste without a message.
        if (!read.ok && read.reason.ends_with("out of memory")) throw std::bad_alloc();
        return read.ok ? std::move(read.items) : std::vector<ClipboardItem>{};
    }
    if (data->hasImage()) {
        DibPtr dib = ReadClipboardDib(qvariant_cast<QImage>(data->imageData()));
        std::vector<ClipboardItem> items;
        if (dib) items.push_back({std::move(dib), 0});
        return items;
    }
    return {};
}

bool PasteItems(CMirabelDoc& document, std::vector<ClipboardItem> items) {
    if (items.empty()) return false;
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::Paste);
    // Taken before the marks are cleared and objects inserted, so that the action holds the list
    // as it was before the paste.
    action->Snapshot(document.objects);
    // Back to front: every mark is cleared, the front-most selected object is remembered.
    CImageObject* anchor = nullptr;
    for (auto it = document.objects.rbegin(); it != document.objects.rend(); ++it) {
        CImageObject* object = it->get();
        // The mark is read before the next line clears it; going from the front, the first hit is
        // the front-most.
        if (object->Selected() && !anchor) anchor = object;
        if (CPixelBuffer* buffer = object->Buffer()) buffer->SetSelected(false);
    }
    ObjectNamer* namer = document.context().namer;
    for (ClipboardItem& item : items) {
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(std::move(item.dib));
        buffer->SetName(namer ? namer->NextObjectName() : std::string());
        buffer->SetSelected(true);
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetPosition(0, 0);
        object->SetVisible(true);
        object->SetTransparency(item.transparency);
        // The anchor stays the same for every item, so each lands directly above it and pushes
        // earlier ones up: A and B pasted over X give X, B, A from the bottom. Without an anchor
        // they are appended in order and B ends on top.
        const auto at = anchor ? document.objects.Find(anchor) : std::nullopt;
        if (at)
            document.objects.InsertAfter(*at, object.get());
        else
            document.objects.AddTail(object.get());
    }
    // Recorded once after the loop, so one undo step covers all items however many there are.
    document.RecordAction(std::move(action));
    document.RepaintView();
    document.RefillObjectsPanel();
    return true;
}

}  // namespace mirabel
