/*
 * Joins the formatted start and end with a dash, falls back to whichever is present, or returns
 * empty.
 */
#include "events/model/TimeSpanText.h"

namespace vantelo {

std::string timeSpanText(const std::optional<Date>& start, const std::optional<Date>& end)
{
    if (start && end)
        return formatTime(*start) + " - " + formatTime(*end);
    if (start)
        return formatTime(*start);
    if (end)
        return formatTime(*end);
    return {};
}

}  // namespace vantelo
