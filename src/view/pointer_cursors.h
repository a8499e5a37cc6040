// The pointer images of the view's shapes.
#pragma once

#include <QCursor>

#include "view/pointer_shape.h"

namespace mirabel {

QCursor CursorFor(PointerShape shape);

}  // namespace mirabel
