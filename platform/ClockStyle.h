#pragma once

#include <string>

namespace vantelo::platform {

// How a locale writes a time of day, read from its short time pattern: the
// 12- or 24-hour clock, where the AM/PM marker goes, and its texts. Time
// pickers lay out their fields this way, so they read like the time labels.
struct ClockStyle {
    bool twelveHour = false;
    // The marker comes before the hour ("a h:mm" in Korean).
    bool markerFirst = false;
    // Hours are written with two digits ("HH:mm").
    bool paddedHour = false;
    std::string amSymbol;
    std::string pmSymbol;

    friend bool operator==(const ClockStyle&, const ClockStyle&) = default;
};

// The style of an ICU locale id ("en_US", "de_DE"); an empty id means the
// user's locale (ICU's default).
ClockStyle clockStyleOfLocale(const std::string& localeId);

}  // namespace vantelo::platform
