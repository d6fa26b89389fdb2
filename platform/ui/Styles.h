#pragma once

namespace vantelo::ui {

// Loads the layer's own style sheet (navigation bars, pickers, tints) for the
// default display, once, and puts the bundle's icons in the display's icon
// theme. The app's style.css, which libadwaita loads, can override the styles.
void installLayerStyles();

}  // namespace vantelo::ui
