/*
 * Helps the two inline time pickers: it decides which rows collapse to zero height, and after a
 * toggle it makes the table animate the new heights and reports the expanded state to assistive
 * technology.
 */
#include "events/screens/InlineTimePickers.h"

#include <gtk/gtk.h>

namespace vantelo {

namespace {

// Tells assistive technology whether the picker under a time row is open.
void setExpanded(ui::StaticTableView& table, const ui::IndexPath& timeRow, bool expanded)
{
    // A time row the table has no cell for gets no update.
    if (Gtk::ListBoxRow* row = table.cellForRowAtIndexPath(timeRow))
        gtk_accessible_update_state(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_STATE_EXPANDED, expanded, -1);
}

}  // namespace

bool isClosedPickerRow(const ui::IndexPath& indexPath, std::int64_t timeSection, bool startPickerHidden,
                       bool endPickerHidden)
{
    if (indexPath.section != timeSection)
        return false;
    // Only rows 1 and 3 of the time section can collapse.
    return (indexPath.row == 1 && startPickerHidden) || (indexPath.row == 3 && endPickerHidden);
}

void pickerRowsChanged(ui::StaticTableView& table, std::int64_t timeSection, bool startPickerHidden,
                       bool endPickerHidden)
{
    table.beginUpdates();
    table.endUpdates();
    // A time row counts as expanded exactly when its picker is open.
    setExpanded(table, {timeSection, 0}, !startPickerHidden);
    setExpanded(table, {timeSection, 2}, !endPickerHidden);
}

}  // namespace vantelo
