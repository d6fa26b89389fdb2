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

// VanteloTextColumn: children one under the other, each as wide as the
// column, "spacing" pixels apart. Its width comes from its children other
// than wrapping labels (a wrapping label can be as narrow as a character), so
// that a list of such rows lays each wrapping text out once per width rather
// than also at full width and at no width.
GType textColumnGetType();

// Registers the text layout widget types, which scene and cell files name.
void ensureLayerWidgetTypes();

}  // namespace vantelo::ui
