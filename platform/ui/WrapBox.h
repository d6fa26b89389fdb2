#pragma once

#include <gtk/gtk.h>

namespace vantelo::ui {

// VanteloWrapBox: children side by side, in order, at their natural widths;
// a child that no longer fits on the line starts the next one, and a child
// wider than the whole line gets the line's width (a wrapping label then
// wraps inside it). Scene and cell files use it for rows of short texts
// that must stay readable at phone width and with large text.
// Properties: "spacing" between children on a line, "line-spacing" between
// lines (pixels).
GType wrapBoxGetType();

// Registers the widget types of our layer that scene files name.
void ensureLayerWidgetTypes();

}  // namespace vantelo::ui
