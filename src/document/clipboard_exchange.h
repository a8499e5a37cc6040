// The system clipboard for Copy, Cut, Copy Merged and Paste: the private block under its own
// MIME type as the sole format offered, and images other programs put there.
#pragma once

#include <optional>
#include <vector>

#include <QImage>

#include "formats/clipboard_block.h"

class QMimeData;

namespace mirabel {

class CMirabelDoc;

inline constexpr char kClipboardMimeType[] = "application/x-tolvane-mirabel";

// Puts the block of the pieces on the clipboard, replacing what was there.
void PutOnClipboard(const std::vector<ClipboardPiece>& pieces);

// Whether the clipboard offers the private block or an image.
bool ClipboardOffersPicture();

// An image from another program as a 32-bit block, fully opaque (those programs leave the
// fourth byte undefined); null for a null image. Throws std::bad_alloc when memory cannot hold
// it, which the Edit commands report.
DibPtr ReadClipboardDib(const QImage& image);

// What Paste takes: the private block's items when it is there (none when it is malformed),
// else the clipboard's image as one item with transparency 0, else none. Throws std::bad_alloc
// when memory cannot hold the pictures.
std::vector<ClipboardItem> TakeClipboardItems();

// Adds the items to the document as new selected objects at (0, 0), named by the counter:
// directly above the front-most selected object (so the first item ends up highest), or on
// top of the stack when nothing was selected; one "Undo paste" step. False for no items.
bool PasteItems(CMirabelDoc& document, std::vector<ClipboardItem> items);

}  // namespace mirabel
