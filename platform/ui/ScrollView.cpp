#include "platform/ui/ScrollView.h"

namespace vantelo::ui {

namespace {

gboolean focusContent(GtkWidget* widget, GtkDirectionType direction)
{
    GtkWidget* content = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(widget));
    if (!content)
        return FALSE;
    if (gtk_widget_child_focus(content, direction))
        return TRUE;
    if (gtk_widget_get_focus_child(widget))
        return FALSE;
    // An arrow key from outside: GTK's search by position finds nothing in a
    // viewport, so the content is entered at its near end, as by Tab.
    switch (direction) {
    case GTK_DIR_DOWN:
    case GTK_DIR_RIGHT:
        return gtk_widget_child_focus(content, GTK_DIR_TAB_FORWARD);
    case GTK_DIR_UP:
    case GTK_DIR_LEFT:
        return gtk_widget_child_focus(content, GTK_DIR_TAB_BACKWARD);
    default:
        return FALSE;
    }
}

}  // namespace

GType scrollViewGetType()
{
    static const GType type = [] {
        GTypeQuery parent;
        g_type_query(GTK_TYPE_SCROLLED_WINDOW, &parent);
        GTypeInfo info{};
        info.class_size = static_cast<guint16>(parent.class_size);
        info.class_init = [](gpointer typeClass, gpointer) { GTK_WIDGET_CLASS(typeClass)->focus = focusContent; };
        info.instance_size = static_cast<guint16>(parent.instance_size);
        info.instance_init = [](GTypeInstance* instance, gpointer) {
            gtk_widget_set_focusable(GTK_WIDGET(instance), FALSE);
        };
        return g_type_register_static(GTK_TYPE_SCROLLED_WINDOW, "VanteloScrollView", &info, GTypeFlags(0));
    }();
    return type;
}

}  // namespace vantelo::ui
