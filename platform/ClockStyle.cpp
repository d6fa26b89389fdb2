/*
 * Derives a locale's ClockStyle from ICU. The short time pattern is scanned outside quoted text:
 * the first hour letter sets the 12- or 24-hour clock and the padding, and the first day-period
 * letter sets where the marker goes. The AM/PM texts come from the locale's date symbols.
 */
#include "platform/ClockStyle.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace vantelo::platform {

namespace {

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace

ClockStyle clockStyleOfLocale(const std::string& localeId)
{
    const icu::Locale locale = localeId.empty() ? icu::Locale::getDefault() : icu::Locale(localeId.c_str());
    ClockStyle style;

    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    // With no SimpleDateFormat, including a failed creation, the style keeps its defaults:
    // 24-hour, unpadded, marker after.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        // Letters inside quotes are literal text: Canadian French writes "HH 'h' mm".
        bool quoted = false;
        int hourAt = -1;
        int markerAt = -1;
        for (int32_t i = 0; i < pattern.length(); ++i) {
            const char16_t c = pattern.charAt(i);
            if (c == u'\'') {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                continue;
            // "h:mm a": hourAt is 0, twelve-hour, unpadded since ':' follows; 'a' at index 5 gives
            // markerAt 5, after the hour.
            if (hourAt < 0 && (c == u'h' || c == u'K' || c == u'H' || c == u'k')) {
                hourAt = i;
                style.twelveHour = c == u'h' || c == u'K';
                style.paddedHour = i + 1 < pattern.length() && pattern.charAt(i + 1) == c;
            } else if (markerAt < 0 && (c == u'a' || c == u'b' || c == u'B')) {
                markerAt = i;
            }
        }
        // With no hour letter hourAt stays -1, so no marker index is smaller and markerFirst stays
        // false.
        style.markerFirst = style.twelveHour && markerAt >= 0 && markerAt < hourAt;
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    int32_t count = 0;
    const icu::UnicodeString* markers = U_SUCCESS(status) ? symbols.getAmPmStrings(count) : nullptr;
    // Falls back to "AM" and "PM" when the symbols fail or give fewer than two strings.
    style.amSymbol = markers && count >= 2 ? toUtf8(markers[0]) : "AM";
    style.pmSymbol = markers && count >= 2 ? toUtf8(markers[1]) : "PM";
    return style;
}

}  // namespace vantelo::platform
