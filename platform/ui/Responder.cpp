/*
 * Decides and moves keyboard focus by asking the widget's root which widget holds its focus: a
 * widget counts as focused when it, or any widget inside it, holds that focus. Both
 * becomeFirstResponder and resignFirstResponder judge their success by asking isFirstResponder
 * again after they act.
 */
#include "platform/ui/Responder.h"

#include <gtkmm/root.h>

namespace vantelo::ui {

bool isFirstResponder(const Gtk::Widget& widget)
{
    auto* root = const_cast<Gtk::Widget&>(widget).get_root();
    if (!root)
        return false;
    const Gtk::Widget* focus = root->get_focus();
    return focus && (focus == &widget || focus->is_ancestor(const_cast<Gtk::Widget&>(widget)));
}

bool becomeFirstResponder(Gtk::Widget& widget)
{
    if (!isFirstResponder(widget))
        widget.grab_focus();
    return isFirstResponder(widget);
}

bool resignFirstResponder(Gtk::Widget& widget)
{
    if (!isFirstResponder(widget))
        return true;
    auto* root = widget.get_root();
    auto* rootWidget = dynamic_cast<Gtk::Widget*>(root);
    for (Gtk::Widget* ancestor = widget.get_parent(); ancestor && ancestor != rootWidget;
         ancestor = ancestor->get_parent()) {
        if (ancestor->get_focusable() && ancestor->get_can_focus() && ancestor->is_sensitive() &&
            ancestor->is_visible() && ancestor->grab_focus() && !isFirstResponder(widget))
            return true;
    }
    // No ancestor took the focus, so the window is left with no focus widget at all.
    root->unset_focus();
    return !isFirstResponder(widget);
}

}  // namespace vantelo::ui
