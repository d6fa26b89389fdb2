#pragma once

#include "events/model/EventFilter.h"

#include <cstdint>
#include <vector>

namespace vantelo {

// The filter a list starts with: 00:00 to 23:59, 10.0 miles, every category on.
EventFilterValues firstLoadFilterValues();

// The values as the filter screen shows them: each one that was not handed
// in comes from the first-load filter. A short flag list is completed with
// the first-load flags; a longer one keeps its first seven.
EventFilterValues withFirstLoadFallbacks(const EventFilterValues& values);

// Sets the flag of the category with that tag (0 to 6, in category order).
// A tag outside them, or a list without a flag for every category, is left
// as it is, and the answer is false.
bool setCategoryFlag(std::vector<bool>& flags, std::int64_t tag, bool on);

// The two inline time pickers of a static table (the filter screen's, the
// new-event form's), under rows 0 and 2 of the time section.
enum class InlinePicker { start, end };

// Which pickers a tap on a row opens or closes, in order: a time row toggles
// its own picker and closes the other; any other row closes whichever is
// open. So at most one stays open. The filter screen's time section is 0.
std::vector<InlinePicker> pickerTogglesForTap(std::int64_t section, std::int64_t row, bool startPickerHidden,
                                              bool endPickerHidden, std::int64_t timeSection = 0);

}  // namespace vantelo
