#pragma once

#include "events/model/TimeHelpers.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantelo {

// The alert of a failed posting check.
struct PostingAlert {
    std::string_view title;
    std::string_view message;

    friend bool operator==(const PostingAlert&, const PostingAlert&) = default;
};

// What the checks read of the new-event form at the moment of posting.
struct PostingForm {
    // The text fields' texts; a field gives an empty text when nothing is
    // typed. An absent text passes its check.
    std::optional<std::string> title;
    std::optional<std::string> address;
    // The description's text, the placeholder "Description" included.
    std::string description;
    Date startTime;
    Date endTime;
};

// The four checks in their order: "Missing Title", "Missing Address",
// "Missing Description", "Time Conflict". The alert of the first that fails;
// none when the event may be posted. Texts are compared with the empty text
// exactly (blanks pass); a start at or after the end conflicts.
std::optional<PostingAlert> failedPostingCheck(const PostingForm& form);

}  // namespace vantelo
