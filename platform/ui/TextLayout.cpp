/*
 * Defines two GTK widget types through GObject's type system. The wrap box places its visible
 * children left to right and starts a new line when the next child would pass the width. The text
 * column stacks its children top to bottom at full width. Both use height-for-width sizing, so GTK
 * asks for their width first and then for their height at a given width. The wrap box takes each
 * height from the same placement code that allocation uses later. Each type exposes its gaps as
 * integer properties that queue a resize when they change, and ensureLayerWidgetTypes registers
 * both types by name.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <vector>

namespace vantelo::ui {

namespace {

// The instance struct keeps its GtkWidget parent first, so a widget pointer of this type casts
// straight to it. GObject zero-fills the two gaps, which matches their property defaults of 0.
struct WrapBox {
    GtkWidget parent;
    int spacing;
    int lineSpacing;
};

// Both widgets add nothing to GtkWidget's class.
struct LayoutWidgetClass {
    GtkWidgetClass parentClass;
};

// Property ids start at 1 because GObject reserves 0 for no property.
enum { PropSpacing = 1, PropLineSpacing, PropCount };

// Set in wrapBoxClassInit; dispose uses it to chain up to GtkWidget.
gpointer wrapBoxParentClass = nullptr;

WrapBox* asWrapBox(gpointer instance) { return reinterpret_cast<WrapBox*>(instance); }

// One child placed on a line.
struct Placed {
    GtkWidget* child;
    int x;
    int width;
    int height;
    int line;
};

// The result of one placement pass: each child's line and x, the tallest child on each line, and
// the total height with line spacing included.
struct Layout {
    std::vector<Placed> children;
    std::vector<int> lineHeights;
    int height = 0;
};

// The width a child gets is its natural width, capped by what is available but never below its
// minimum. For a minimum of 40 and a natural width of 120, an available 100 gives 100 and an
// available 30 gives 40, so one child can end up wider than the box.
int childWidthFor(GtkWidget* child, int available)
{
    int minimum = 0;
    int natural = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    return std::max(minimum, std::min(natural, available));
}

// Lays the visible children out for a width; a width below zero puts them
// all on one line at their natural widths.
Layout layOut(WrapBox* box, int width)
{
    Layout layout;
    int x = 0;
    int line = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(box)); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_should_layout(child))
            continue;
        // With no width given, a very large bound lets every child take its natural width.
        const int childWidth = childWidthFor(child, width < 0 ? G_MAXINT / 4 : width);
        if (x > 0 && width >= 0 && x + box->spacing + childWidth > width) {
            ++line;
            x = 0;
        } else if (x > 0) {
            x += box->spacing;
        }
        int childHeight = 0;
        // Each child's height is measured at the width it will be given, so any wrapped text
        // inside it counts.
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, childWidth, nullptr, &childHeight, nullptr, nullptr);
        if (static_cast<int>(layout.lineHeights.size()) <= line)
            layout.lineHeights.push_back(0);
        layout.lineHeights[static_cast<std::size_t>(line)] =
            std::max(layout.lineHeights[static_cast<std::size_t>(line)], childHeight);
        layout.children.push_back({child, x, childWidth, childHeight, line});
        x += childWidth;
    }
    for (int lineHeight : layout.lineHeights)
        layout.height += lineHeight;
    // Line spacing goes only between lines. With no visible children the height stays 0.
    if (!layout.lineHeights.empty())
        layout.height += box->lineSpacing * static_cast<int>(layout.lineHeights.size() - 1);
    return layout;
}

void wrapBoxMeasure(GtkWidget* widget, GtkOrientation orientation, int forSize, int* minimum, int* natural,
                    int* minimumBaseline, int* naturalBaseline)
{
    WrapBox* box = asWrapBox(widget);
    *minimumBaseline = -1;
    *naturalBaseline = -1;
    if (orientation == GTK_ORIENTATION_HORIZONTAL) {
        // Narrowest: the widest child alone on its line. Natural: one line.
        int widest = 0;
        int oneLine = 0;
        int count = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
            if (!gtk_widget_should_layout(child))
                continue;
            int childMinimum = 0;
            int childNatural = 0;
            gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &childMinimum, &childNatural, nullptr, nullptr);
            widest = std::max(widest, childMinimum);
            oneLine += childNatural;
            ++count;
        }
        *minimum = widest;
        *natural = oneLine + (count > 1 ? box->spacing * (count - 1) : 0);
        return;
    }
    // Height comes from a full placement at the offered width. GTK passes -1 when it offers no
    // width, which yields the one-line height. Minimum and natural height are equal.
    const int height = layOut(box, forSize).height;
    *minimum = height;
    *natural = height;
}

// Runs the same placement as measurement at the allocated width, so children land exactly where
// the measured height assumed. Extra height given to the box is left unused.
void wrapBoxSizeAllocate(GtkWidget* widget, int width, int height, int baseline)
{
    (void)height;
    (void)baseline;
    WrapBox* box = asWrapBox(widget);
    const Layout layout = layOut(box, width);
    std::vector<int> lineTops(layout.lineHeights.size(), 0);
    // Each line's top is the sum of the heights of the lines above it plus one line spacing per
    // line.
    for (std::size_t line = 1; line < lineTops.size(); ++line)
        lineTops[line] = lineTops[line - 1] + layout.lineHeights[line - 1] + box->lineSpacing;
    const bool rightToLeft = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
    for (const Placed& placed : layout.children) {
        // In right-to-left text, lines start from the right edge: a child at x 0 with width 50 in
        // a box 100 wide goes to x 50.
        const int x = rightToLeft ? width - placed.x - placed.width : placed.x;
        // Each child is allocated the full height of its line, with its top at the line's top.
        const GtkAllocation allocation{x, lineTops[static_cast<std::size_t>(placed.line)], placed.width,
                                       layout.lineHeights[static_cast<std::size_t>(placed.line)]};
        gtk_widget_size_allocate(placed.child, &allocation, -1);
    }
}

// Both classes use this, so GTK measures their width first and then their height for that width.
GtkSizeRequestMode heightForWidth(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

// Children must be unparented before the widget goes away. The loop reads the first child again on
// each pass because unparenting removes it from the list.
void wrapBoxDispose(GObject* object)
{
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object)))
        gtk_widget_unparent(child);
    G_OBJECT_CLASS(wrapBoxParentClass)->dispose(object);
}

void wrapBoxSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    WrapBox* box = asWrapBox(object);
    int& field = id == PropSpacing ? box->spacing : box->lineSpacing;
    if (id != PropSpacing && id != PropLineSpacing) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    const int next = g_value_get_int(value);
    // An unchanged value returns early, with no resize and no notify. G_PARAM_EXPLICIT_NOTIFY
    // leaves notification to this code, so notify fires only on a real change.
    if (field == next)
        return;
    field = next;
    gtk_widget_queue_resize(GTK_WIDGET(object));
    g_object_notify_by_pspec(object, spec);
}

void wrapBoxGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    WrapBox* box = asWrapBox(object);
    if (id == PropSpacing)
        g_value_set_int(value, box->spacing);
    else if (id == PropLineSpacing)
        g_value_set_int(value, box->lineSpacing);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void wrapBoxClassInit(gpointer klass, gpointer)
{
    wrapBoxParentClass = g_type_class_peek_parent(klass);
    auto* objectClass = G_OBJECT_CLASS(klass);
    objectClass->dispose = wrapBoxDispose;
    objectClass->set_property = wrapBoxSetProperty;
    objectClass->get_property = wrapBoxGetProperty;
    // Both gaps accept 0 to G_MAXINT and start at 0. Explicit notify works together with the
    // change check in wrapBoxSetProperty.
    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    g_object_class_install_property(objectClass, PropSpacing,
                                    g_param_spec_int("spacing", nullptr, nullptr, 0, G_MAXINT, 0, flags));
    g_object_class_install_property(objectClass, PropLineSpacing,
                                    g_param_spec_int("line-spacing", nullptr, nullptr, 0, G_MAXINT, 0, flags));

    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = wrapBoxMeasure;
    widgetClass->size_allocate = wrapBoxSizeAllocate;
    widgetClass->get_request_mode = heightForWidth;
    gtk_widget_class_set_css_name(widgetClass, "wrapbox");
    // A layout box: assistive technology sees its children only.
    gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_GENERIC);
}

// The column's instance struct, again with its GtkWidget parent first so that casts from a widget
// pointer hold.
struct TextColumn {
    GtkWidget parent;
    int spacing;
};

gpointer textColumnParentClass = nullptr;

TextColumn* asTextColumn(gpointer instance) { return reinterpret_cast<TextColumn*>(instance); }

// Labels that wrap are left out of the column's width request, so their text wraps at whatever
// width the column is given instead of widening it.
bool isWrappingLabel(GtkWidget* widget) { return GTK_IS_LABEL(widget) && gtk_label_get_wrap(GTK_LABEL(widget)); }

void textColumnMeasure(GtkWidget* widget, GtkOrientation orientation, int forSize, int* minimum, int* natural,
                       int* minimumBaseline, int* naturalBaseline)
{
    TextColumn* column = asTextColumn(widget);
    *minimumBaseline = -1;
    *naturalBaseline = -1;
    *minimum = 0;
    *natural = 0;
    int count = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_should_layout(child))
            continue;
        // Children are counted before the horizontal skip, so wrapping labels still count toward
        // the spacing between rows.
        ++count;
        if (orientation == GTK_ORIENTATION_HORIZONTAL) {
            if (isWrappingLabel(child))
                continue;
            int childMinimum = 0;
            int childNatural = 0;
            gtk_widget_measure(child, orientation, -1, &childMinimum, &childNatural, nullptr, nullptr);
            *minimum = std::max(*minimum, childMinimum);
            *natural = std::max(*natural, childNatural);
        } else {
            int childMinimum = 0;
            int childNatural = 0;
            // Heights are summed at the offered width, so a wrapping label adds the height of its
            // wrapped lines.
            gtk_widget_measure(child, orientation, forSize, &childMinimum, &childNatural, nullptr, nullptr);
            *minimum += childMinimum;
            *natural += childNatural;
        }
    }
    // Spacing goes only between visible children: three children with spacing 6 add 12.
    if (orientation == GTK_ORIENTATION_VERTICAL && count > 1) {
        *minimum += column->spacing * (count - 1);
        *natural += column->spacing * (count - 1);
    }
}

// Each child spans the full width at its natural height for that width, stacked from the top.
// Height beyond the total is left unused, and no baseline is passed down.
void textColumnSizeAllocate(GtkWidget* widget, int width, int height, int baseline)
{
    (void)height;
    (void)baseline;
    TextColumn* column = asTextColumn(widget);
    int y = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_should_layout(child))
            continue;
        int childHeight = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, width, nullptr, &childHeight, nullptr, nullptr);
        const GtkAllocation allocation{0, y, width, childHeight};
        gtk_widget_size_allocate(child, &allocation, -1);
        y += childHeight + column->spacing;
    }
}

void textColumnDispose(GObject* object)
{
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object)))
        gtk_widget_unparent(child);
    G_OBJECT_CLASS(textColumnParentClass)->dispose(object);
}

void textColumnSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    if (id != PropSpacing) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    TextColumn* column = asTextColumn(object);
    const int next = g_value_get_int(value);
    if (column->spacing == next)
        return;
    column->spacing = next;
    gtk_widget_queue_resize(GTK_WIDGET(object));
    g_object_notify_by_pspec(object, spec);
}

void textColumnGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    if (id == PropSpacing)
        g_value_set_int(value, asTextColumn(object)->spacing);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void textColumnClassInit(gpointer klass, gpointer)
{
    textColumnParentClass = g_type_class_peek_parent(klass);
    auto* objectClass = G_OBJECT_CLASS(klass);
    objectClass->dispose = textColumnDispose;
    objectClass->set_property = textColumnSetProperty;
    objectClass->get_property = textColumnGetProperty;
    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    g_object_class_install_property(objectClass, PropSpacing,
                                    g_param_spec_int("spacing", nullptr, nullptr, 0, G_MAXINT, 0, flags));

    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = textColumnMeasure;
    widgetClass->size_allocate = textColumnSizeAllocate;
    widgetClass->get_request_mode = heightForWidth;
    gtk_widget_class_set_css_name(widgetClass, "textcolumn");
    gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_GENERIC);
}

}  // namespace

// The type is registered on the first call only: the static local is initialised once, and later
// calls return the same type. No instance init is given, so fields start at zero.
GType textColumnGetType()
{
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET, g_intern_static_string("VanteloTextColumn"), sizeof(LayoutWidgetClass), textColumnClassInit,
        sizeof(TextColumn), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

GType wrapBoxGetType()
{
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET, g_intern_static_string("VanteloWrapBox"), sizeof(LayoutWidgetClass), wrapBoxClassInit,
        sizeof(WrapBox), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// Registers both types so that lookups by type name, such as a builder reading a UI file, find
// them before either has been created in code.
void ensureLayerWidgetTypes()
{
    g_type_ensure(wrapBoxGetType());
    g_type_ensure(textColumnGetType());
}

}  // namespace vantelo::ui
