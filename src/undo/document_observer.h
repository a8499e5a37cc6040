// What undo actions need of the document they belong to: its picture, and the view and objects
// panel that show it. The document implements this; tests implement it without any window.
#pragma once

#include <cstdint>
#include <memory>

#include "dib/geometry.h"
#include "model/picture.h"
#include "platform/region/selection_region.h"

namespace mirabel {

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;

    virtual CPicture& Picture() = 0;

    // Repaint the whole view.
    virtual void RepaintView() = 0;
    // Repaint part of the view, in canvas coordinates.
    virtual void InvalidateCanvasRect(const Rect& canvasRect) = 0;
    // The canvas size changed: the view recomputes its scroll sizes and repaints.
    virtual void CanvasSizeChanged() = 0;

    // Rebuild the objects panel from the picture's list (order, membership and marks).
    virtual void RefillObjectsPanel() = 0;
    // Update the panel's rows from the objects' flags, marks and pixels; the row selection
    // follows the selected marks.
    virtual void RefreshObjectsPanel() = 0;
    // The objects' selected marks changed (a click in the view): the panel's row selection and
    // its selection summary follow them.
    virtual void ObjectSelectionChanged() {}
    // True when the panel lists every object (ShowAllItems), not only the visible ones.
    virtual bool PanelListsAllObjects() const = 0;
    // True when the panel has a row for this object.
    virtual bool PanelListsObject(const CImageObject& object) const = 0;

    // Installs a new selected area in the view (null: no selected area), rebuilds its outline,
    // repaints, and hands back the previous one.
    virtual std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) = 0;
    // Moves the view's selected area, rebuilds its outline and repaints.
    virtual void OffsetSelectedArea(std::int32_t dx, std::int32_t dy) = 0;
};

}  // namespace mirabel
