// What the view hands its current tool: one event value with the pointer in all three
// coordinate spaces, and the tool's interface. The view forwards every input event to the tool
// as it comes and asks the tool for its pointer, auto-scroll and options page; the tool keeps
// the state of its own gesture. Each tool is one class in its own file under view/tools/.
#pragma once

#include <Qt>

#include "dib/geometry.h"
#include "view/options_page.h"
#include "view/pointer_shape.h"
#include "view/tool_context.h"
#include "view/tool_mode.h"

class QPainter;

namespace mirabel {

struct ToolEvent {
    Point client;   // view window pixels
    Point view;     // client + scroll position
    Point picture;  // canvas pixels
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

struct ToolKey {
    int key = 0;  // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

// What the pointer is over, for the tool's choice of pointer.
struct PointerQuery {
    Point client;
    Point picture;
    bool overPicture = false;       // the view point lies in the picture rectangle
    bool overSelectedArea = false;  // the picture point lies in the selected area
};

class CViewTool {
public:
    virtual ~CViewTool() = default;

    // The tool becomes the current one, or stops being it (a pending gesture ends cleanly).
    virtual void OnActivate(ToolContext&) {}
    virtual void OnDeactivate(ToolContext&) {}

    // Left button down, pointer move (with or without a button), left button up.
    virtual void OnMouseDown(ToolContext&, const ToolEvent&) {}
    virtual void OnMouseMove(ToolContext&, const ToolEvent&) {}
    virtual void OnMouseUp(ToolContext&, const ToolEvent&) {}
    // The second left press of a double-click; a tool without a use for it sees a press.
    virtual void OnDoubleClick(ToolContext& context, const ToolEvent& event) {
        OnMouseDown(context, event);
    }
    virtual void OnRightDown(ToolContext&, const ToolEvent&) {}
    virtual void OnRightUp(ToolContext&, const ToolEvent&) {}
    // Keys while the view has the focus; true when the tool used the key.
    virtual bool OnKeyDown(ToolContext&, const ToolKey&) { return false; }
    virtual bool OnKeyUp(ToolContext&, const ToolKey&) { return false; }
    // The pointer left the view's window.
    virtual void OnLeave(ToolContext&) {}
    // The view lost the mouse in the middle of whatever the tool does (its window was
    // deactivated, a dialog or a pop-up took the input): the tool ends its gesture.
    virtual void OnCancel(ToolContext&) {}

    virtual PointerShape Pointer(const PointerQuery&) const { return PointerShape::Arrow; }
    // Whether a pointer move with the left button held scrolls the view past its edges now.
    virtual bool autoScrolls() const { return false; }
    virtual OptionsPageRequest optionsPage() const { return {}; }

    // Drawn over every fresh repaint of the view (a rubber band the tool shows).
    virtual void PaintOverlay(ToolContext&, QPainter&) {}
};

}  // namespace mirabel
