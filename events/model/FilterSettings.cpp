/*
 * Backs the filter screen and the new-event form: handed-in values are laid over the first-load
 * filter, switch tags set category flags, and row taps become picker toggles so that at most one
 * inline picker stays open.
 */
#include "events/model/FilterSettings.h"

#include <algorithm>

namespace vantelo {

EventFilterValues firstLoadFilterValues()
{
    return {makeTime(0, 0), makeTime(23, 59), 10.0, std::vector<bool>(categories.size(), true)};
}

EventFilterValues withFirstLoadFallbacks(const EventFilterValues& values)
{
    EventFilterValues shown = firstLoadFilterValues();
    if (values.startTime)
        shown.startTime = values.startTime;
    if (values.endTime)
        shown.endTime = values.endTime;
    if (values.distance)
        shown.distance = values.distance;
    // Only the overlapping flags are copied: with three flags handed in, flags 0 to 2 come from
    // them and 3 to 6 stay on.
    const std::size_t handed = std::min(values.categories.size(), shown.categories.size());
    std::copy_n(values.categories.begin(), handed, shown.categories.begin());
    return shown;
}

bool setCategoryFlag(std::vector<bool>& flags, std::int64_t tag, bool on)
{
    const auto count = static_cast<std::int64_t>(categories.size());
    // The size check keeps the write in range: a list of five flags refuses tag 2 just as it
    // refuses tag 5.
    if (tag < 0 || tag >= count || static_cast<std::int64_t>(flags.size()) < count)
        return false;
    flags[static_cast<std::size_t>(tag)] = on;
    return true;
}

std::vector<InlinePicker> pickerTogglesForTap(std::int64_t section, std::int64_t row, bool startPickerHidden,
                                              bool endPickerHidden, std::int64_t timeSection)
{
    std::vector<InlinePicker> toggles;
    // A tap on the start row toggles the start picker, and toggles the end picker only when it is
    // open, since toggling a hidden one would open it.
    if (section == timeSection && row == 0) {
        toggles.push_back(InlinePicker::start);
        if (!endPickerHidden)
            toggles.push_back(InlinePicker::end);
    } else if (section == timeSection && row == 2) {
        toggles.push_back(InlinePicker::end);
        if (!startPickerHidden)
            toggles.push_back(InlinePicker::start);
    } else {
        if (!startPickerHidden)
            toggles.push_back(InlinePicker::start);
        if (!endPickerHidden)
            toggles.push_back(InlinePicker::end);
    }
    return toggles;
}

}  // namespace vantelo
