// What a tool may reach while it handles input: the picture and its history, repainting, the
// selected area with its figure, the floating image, the colours, the settings, the user
// interface and the objects panel. The view implements it; tests may implement it without a
// window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "model/picture.h"
#include "platform/region/selection_region.h"
#include "view/picture_render.h"
#include "view/tool_mode.h"

class QWidget;

namespace mirabel {

struct AppSettings;
class CUndoAction;
class CViewTool;
class UiServices;

// The colour buttons' values, 0x00BBGGRR.
struct ToolColors {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0xFFFFFF;
};

class ToolContext {
public:
    virtual ~ToolContext() = default;

    // The document's picture; null while the view shows none.
    virtual CPicture* picture() = 0;
    // Adds a finished action to the document's history and marks the document modified.
    virtual void RecordAction(std::unique_ptr<CUndoAction> action) = 0;
    // Adds a change of the selected area to the history; the modified flag stays as it is.
    virtual void RecordSelectionAction(std::unique_ptr<CUndoAction> action) = 0;

    // Repaints part of the view (canvas coordinates) or all of it.
    virtual void InvalidateCanvasRect(const Rect& canvasRect) = 0;
    virtual void RepaintAll() = 0;
    virtual int zoom() const = 0;
    // View points (client + scroll position): moved into the picture rectangle, and converted.
    virtual Point ClampViewPoint(Point view) const = 0;
    virtual Point ViewPointToPicture(Point view) const = 0;
    virtual Point ViewPointToClient(Point view) const = 0;

    virtual const SelectionRegion* selectedArea() const = 0;
    virtual std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) = 0;
    virtual void SetSelectionFigure(DibPtr image, DibPtr mask, Point position) = 0;
    // A move of the area in progress only displaces the figure, by window pixels; a change of
    // the area puts it back in place.
    virtual void SetSelectionFigureOffset(Point offset) = 0;

    virtual const FloatingImage& floatingImage() const = 0;
    virtual void SetFloatingImage(const FloatingImage& floating) = 0;

    virtual ToolColors colors() const = 0;
    // The colour picker's results: a new foreground or background colour (0x00BBGGRR), and the
    // colour sampled under the pointer (0xAARRGGBB) for its options page.
    virtual void SetToolColor(bool /*foreground*/, std::uint32_t /*colorRef*/) {}
    virtual void ShowSampledColor(std::uint32_t /*pixel*/) {}
    // Null when the view runs without them (a bare view in a test).
    virtual AppSettings* settings() = 0;
    virtual UiServices* ui() = 0;

    // The objects panel: the objects' selected marks changed (its rows follow them), and the
    // objects' rows need their details drawn again (positions moved).
    virtual void ObjectSelectionChanged() = 0;
    virtual void ObjectRowsChanged() = 0;
    // Objects were added or removed: the objects panel is rebuilt.
    virtual void ObjectListChanged() = 0;
    // The next free object name of the document ("Obj - %d"), empty without a document.
    virtual std::string NextObjectName() = 0;

    // Makes another mode and tool current; the tool that asks stays alive until the next change,
    // so it may ask from inside its own handler.
    virtual void ChangeTool(ToolMode mode, std::unique_ptr<CViewTool> tool) = 0;
    // The window the tool's dialogs belong to (null without one).
    virtual QWidget* dialogParent() = 0;
};

}  // namespace mirabel
