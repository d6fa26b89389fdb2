#pragma once

#include "events/model/FilterSettings.h"
#include "platform/ui/StaticTableView.h"

#include <cstdint>

namespace vantelo {

// The two inline time pickers that the filter screen and the new-event form
// share. In the table's time section, row 0 shows the start time with its
// picker in row 1 below it, and row 2 the end time with its picker in row 3.
// The screen keeps `startTimePickerHidden` and `endTimePickerHidden`.

// The row of a closed picker, which takes no height.
bool isClosedPickerRow(const ui::IndexPath& indexPath, std::int64_t timeSection, bool startPickerHidden,
                       bool endPickerHidden);

// After a picker opened or closed: an empty pair of updates makes the table
// ask for the heights again and animate the picker row open or closed, and
// assistive technology hears which time rows stand expanded.
void pickerRowsChanged(ui::StaticTableView& table, std::int64_t timeSection, bool startPickerHidden,
                       bool endPickerHidden);

// A tap on a row: the screen's toggleStartTimePicker and toggleEndTimePicker
// as pickerTogglesForTap says, then the row is deselected.
template <class Screen>
void tapRowWithInlinePickers(Screen& screen, ui::StaticTableView& table, const ui::IndexPath& indexPath,
                             std::int64_t timeSection)
{
    for (InlinePicker picker : pickerTogglesForTap(indexPath.section, indexPath.row, screen.startTimePickerHidden,
                                                   screen.endTimePickerHidden, timeSection)) {
        if (picker == InlinePicker::start)
            screen.toggleStartTimePicker();
        else
            screen.toggleEndTimePicker();
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vantelo
