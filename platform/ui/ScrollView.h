#pragma once

#include <gtk/gtk.h>

namespace vantelo::ui {

// The scroller of a scene's scrolling content ("VanteloScrollView" in scene
// files): a GtkScrolledWindow that is never a focus stop of its own. Tab and
// the arrow keys go straight to the content's rows, and pass on when the
// content has nothing to focus (no rows, or it takes no input), where a plain
// scrolled window would hold the focus itself or, made unfocusable, keep it
// from moving on at all.
GType scrollViewGetType();

}  // namespace vantelo::ui
