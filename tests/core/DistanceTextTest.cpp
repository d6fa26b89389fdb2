#include "events/model/DistanceText.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace vantelo {
namespace {

struct DistanceCase {
    float slider;
    const char* label;        // after a move of the slider: one decimal
    const char* exactLabel;   // at load: the value as the slider holds it
    const char* handedBack;   // the value widened to 64 bits, shortest text
};

TEST(DistanceText, LabelsAndHandBackOfTheSliderValue)
{
    const DistanceCase cases[] = {
        {3.46f, "3.5 miles", "3.46 miles", "3.4600000381469727"},
        {2.25f, "2.3 miles", "2.25 miles", "2.25"},  // 22.5 exactly: halves go away from zero
        {0.04f, "0.0 miles", "0.04 miles", "0.03999999910593033"},
        {0.05f, "0.1 miles", "0.05 miles", "0.05000000074505806"},
        {10.0f, "10.0 miles", "10.0 miles", "10"},
        {2.1f, "2.1 miles", "2.1 miles", "2.0999999046325684"},
        // 0.35f is a little below 0.35, but its single-precision product with
        // 10 is 3.5 exactly: 0.4, where double arithmetic would give 0.3.
        {0.35f, "0.4 miles", "0.35 miles", "0.3499999940395355"},
        {0.45f, "0.5 miles", "0.45 miles", "0.44999998807907104"},
        {0.95f, "1.0 miles", "0.95 miles", "0.949999988079071"},
        {9.95f, "10.0 miles", "9.95 miles", "9.949999809265137"},
        {0.0f, "0.0 miles", "0.0 miles", "0"},
        {20.0f, "20.0 miles", "20.0 miles", "20"},
        // Six significant digits, as the platform writes a float.
        {1.0f / 3.0f, "0.3 miles", "0.333333 miles", "0.3333333432674408"},
        {12.345678f, "12.3 miles", "12.3457 miles", "12.345678329467773"},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(roundedMilesText(c.slider), c.label);
        EXPECT_EQ(milesText(c.slider), c.exactLabel);
        EXPECT_EQ(fmt::format("{}", static_cast<double>(c.slider)), c.handedBack);
    }
}

}  // namespace
}  // namespace vantelo
