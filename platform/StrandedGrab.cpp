#include "platform/StrandedGrab.h"

namespace vantelo::platform {

void StrandedGrab::pressed(Target target)
{
    holder_ = stranded_ ? stranded_ : target;
    stranded_ = nullptr;
}

void StrandedGrab::released(unsigned buttonsInState)
{
    if (buttonsInState == 1) {
        // The toolkit ends the grab itself.
        holder_ = nullptr;
    } else if (buttonsInState == 0) {
        stranded_ = holder_;
        holder_ = nullptr;
    }
    // More than one: other buttons are still down and the grab rightly stays.
}

void StrandedGrab::left()
{
    holder_ = nullptr;
    stranded_ = nullptr;
}

void StrandedGrab::forget(Target target)
{
    if (holder_ == target)
        holder_ = nullptr;
    if (stranded_ == target)
        stranded_ = nullptr;
}

StrandedGrab::Target StrandedGrab::moved(bool overStranded)
{
    if (!stranded_ || overStranded)
        return nullptr;
    Target ended = stranded_;
    stranded_ = nullptr;
    return ended;
}

}  // namespace vantelo::platform
