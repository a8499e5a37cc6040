// What the view hands its current tool: one event value with the pointer in all three
// coordinate spaces, and the tool's small interface. Each tool is one class in its own file.
#pragma once

#include <Qt>

#include "dib/geometry.h"

class QPainter;

namespace mirabel {

class CMirabelView;

struct ToolEvent {
    Point client;   // view window pixels
    Point view;     // client + scroll position
    Point picture;  // canvas pixels
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

class CViewTool {
public:
    virtual ~CViewTool() = default;
    virtual void OnActivate(CMirabelView&) {}
    virtual void OnMouseDown(CMirabelView&, const ToolEvent&) {}
    virtual void OnMouseMove(CMirabelView&, const ToolEvent&) {}
    virtual void OnMouseUp(CMirabelView&, const ToolEvent&) {}
    virtual void OnDoubleClick(CMirabelView&, const ToolEvent&) {}
    virtual void OnRightDown(CMirabelView&, const ToolEvent&) {}
    // Draws the rubber band again over a fresh repaint while RubberBandShown is set.
    virtual void PaintRubberBand(CMirabelView&, QPainter&) {}
};

}  // namespace mirabel
