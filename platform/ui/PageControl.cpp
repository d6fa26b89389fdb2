/*
 * Mirrors two clamped numbers, the page count and the current page, onto a GtkBox of dot children.
 * Each setter stores its value and calls update. update adds or removes dots to match the count,
 * marks the current dot with the "current" CSS class and rewrites the box's accessible label.
 */
#include "platform/ui/PageControl.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>

namespace vantelo::ui {

namespace {
// A page control with more dots than this would be no use to read; the
// screens have three pages.
constexpr std::int64_t mostDots = 32;
}  // namespace

PageControl::PageControl(Gtk::Box& box) : box_(box)
{
    box_.add_css_class("page-control");
    box_.set_spacing(8);
    box_.set_halign(Gtk::Align::CENTER);
    update();
}

void PageControl::setNumberOfPages(std::int64_t count)
{
    // The count is held to 0..32 and the current page is pulled back inside it: with 5 pages and
    // page 4 current, setting 3 pages leaves page 2.
    numberOfPages_ = std::clamp<std::int64_t>(count, 0, mostDots);
    currentPage_ = std::clamp<std::int64_t>(currentPage_, 0, std::max<std::int64_t>(0, numberOfPages_ - 1));
    update();
}

void PageControl::setCurrentPage(std::int64_t page)
{
    // With no pages the range is 0..0, so the current page becomes 0.
    currentPage_ = std::clamp<std::int64_t>(page, 0, std::max<std::int64_t>(0, numberOfPages_ - 1));
    update();
}

void PageControl::setPageName(std::string name)
{
    pageName_ = std::move(name);
    update();
}

std::string PageControl::accessibleText() const
{
    if (numberOfPages_ == 0)
        return "No pages";
    // currentPage_ counts from zero and is read from one: index 1 of 3 pages reads "Page 2 of 3".
    return pageName_ + " " + std::to_string(currentPage_ + 1) + " of " + std::to_string(numberOfPages_);
}

int PageControl::filledDot() const
{
    int index = 0;
    for (Gtk::Widget* dot = box_.get_first_child(); dot; dot = dot->get_next_sibling(), ++index)
        if (dot->has_css_class("current"))
            return index;
    return -1;
}

void PageControl::update()
{
    std::int64_t dots = 0;
    // Counts the existing dots so that only the difference is added or removed, with no full
    // rebuild.
    for (Gtk::Widget* dot = box_.get_first_child(); dot; dot = dot->get_next_sibling())
        ++dots;
    while (dots < numberOfPages_) {
        // The dots only draw: the control as a whole says where the user is.
        GtkWidget* dot = GTK_WIDGET(
            g_object_new(GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, "valign",
                         GTK_ALIGN_CENTER, nullptr));
        gtk_widget_add_css_class(dot, "page-dot");
        gtk_box_append(box_.gobj(), dot);
        ++dots;
    }
    while (dots > numberOfPages_) {
        // Extra dots are taken from the end; the "current" mark is reapplied below in any case.
        box_.remove(*box_.get_last_child());
        --dots;
    }
    std::int64_t index = 0;
    for (Gtk::Widget* dot = box_.get_first_child(); dot; dot = dot->get_next_sibling(), ++index) {
        if (index == currentPage_)
            dot->add_css_class("current");
        else
            dot->remove_css_class("current");
    }
    const std::string text = accessibleText();
    gtk_accessible_update_property(GTK_ACCESSIBLE(box_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
}

}  // namespace vantelo::ui
