#pragma once

namespace vantelo::ui {

// Loads the layer's own style sheet (navigation bars, pickers, tints) for the
// default display, once. The app's style.css, which libadwaita loads, can
// override it.
void installLayerStyles();

}  // namespace vantelo::ui
