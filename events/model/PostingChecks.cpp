/*
 * Checks the new-event form in a fixed order and returns the first failing alert, whose texts view
 * string literals that outlive any caller.
 */
#include "events/model/PostingChecks.h"

namespace vantelo {

namespace {
constexpr std::string_view fillTheField = "Please fill the corresponding field";
}  // namespace

std::optional<PostingAlert> failedPostingCheck(const PostingForm& form)
{
    if (form.title && form.title->empty())
        return PostingAlert{"Missing Title", fillTheField};
    if (form.address && form.address->empty())
        return PostingAlert{"Missing Address", fillTheField};
    // The placeholder text is not empty, so an untouched description passes this check.
    if (form.description.empty())
        return PostingAlert{"Missing Description", fillTheField};
    if (form.startTime >= form.endTime)
        return PostingAlert{"Time Conflict", "Please make set the correct times"};
    return std::nullopt;
}

}  // namespace vantelo
