#pragma once

// Starting GTK as the app's window would have it, and running the main queue
// and the main context dry: shared by the screen tests and the benchmarks
// that drive real widgets.

#include "platform/MainQueue.h"
#include "platform/ui/Styles.h"

#include <adwaita.h>
#include <gtkmm/init.h>
#include <gtkmm/settings.h>

namespace vantelo::testing {

// GTK, gtkmm, libadwaita and the layer's styles, animations off. False, with
// nothing started, when there is no display.
inline bool startGtk()
{
    if (!gtk_init_check())
        return false;
    Gtk::init_gtkmm_internals();
    adw_init();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    ui::installLayerStyles();
    return true;
}

// Runs the main queue and the main context until neither has work left.
inline void settle()
{
    for (int round = 0; round < 1000; ++round) {
        bool worked = platform::MainQueue::main().drain() > 0;
        while (g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
            worked = true;
        }
        if (!worked && platform::MainQueue::main().pending() == 0)
            return;
    }
}

}  // namespace vantelo::testing
