#pragma once

#include <gtkmm/widget.h>

namespace vantelo::ui {

// The label of the Return key. GTK shows no label on its keys; the type is
// kept for the screens that set it, and the Return key reports to the
// delegate whatever it is.
enum class ReturnKeyType { Default = 0, Done = 9 };

// The widget holds its window's keyboard focus (for a text field: its text
// inside).
bool isFirstResponder(const Gtk::Widget& widget);
// Takes the keyboard focus; true when the widget holds it afterwards.
bool becomeFirstResponder(Gtk::Widget& widget);
// Gives the keyboard focus up: to the nearest enclosing widget that takes
// focus (the table row around a field), so the keyboard keeps its place, or
// else to nothing. True when the widget no longer holds it.
bool resignFirstResponder(Gtk::Widget& widget);

}  // namespace vantelo::ui
