/*
 * Tests three helpers that build service URLs: query percent-encoding, locale-independent
 * coordinate text, and the check that decides whether a configured service address may be used.
 * Each test runs a table of inputs and expected outputs, and the input is streamed into every
 * failure message so a failing row can be identified. The coordinate test changes the process-wide
 * C locale and puts it back to "C" at the end, so it must not run alongside other locale-sensitive
 * tests.
 */
#include "map/ServiceAddress.h"
#include "map/UrlEncoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace vantelo {
namespace {

TEST(PercentEncodeQuery, KeepsTheQueryCharactersAndEncodesTheRestAsUtf8Bytes)
{
    // Each row pairs a raw byte string with its expected encoding. Bytes are encoded one at a time
    // as uppercase %XX, so non-UTF-8 bytes and an embedded NUL pass through unchanged in value.
    // The unreserved and sub-delimiter characters, ':', '@', '/' and '?' stay literal, while '%',
    // '#', space and control characters are escaped.
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"12 Oak St #4", "12%20Oak%20St%20%234"},
        {"100% sure", "100%25%20sure"},
        {"Caf\u00e9", "Caf%C3%A9"},
        {"A&B=C+D,E/F", "A&B=C+D,E/F"},
        {"azAZ09-._~!$&'()*+,;=:@/?", "azAZ09-._~!$&'()*+,;=:@/?"},
        {"\"<>[]\\^`{|}", "%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        {"tab\there\nnew", "tab%09here%0Anew"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"\xff\xfe not UTF-8", "%FF%FE%20not%20UTF-8"},
        {"\u6771\u4eac", "%E6%9D%B1%E4%BA%AC"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodeQuery(c.text), c.encoded) << c.text;
}

TEST(CoordinateText, IsPrintfFixedPointWithAPointInAnyLocale)
{
    // The assertion stops the test when the German locale is missing. Without that locale the
    // later checks would pass even if coordinateText followed the locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    char printed[32];
    // Confirms that plain printf really prints a decimal comma here. That is what makes the point
    // in the expectations below meaningful.
    std::snprintf(printed, sizeof printed, "%f", 12.5);
    ASSERT_STREQ(printed, "12,500000") << "the locale should use a decimal comma";

    EXPECT_EQ(coordinateText(12.5), "12.500000");
    EXPECT_EQ(coordinateText(-45.25), "-45.250000");
    EXPECT_EQ(coordinateText(0.0), "0.000000");
    // Six decimal places with rounding: 37.4219999 rounds up to 37.422000, and -122.0840575
    // becomes -122.084058.
    EXPECT_EQ(coordinateText(37.4219999), "37.422000");
    EXPECT_EQ(coordinateText(-122.0840575), "-122.084058");
    EXPECT_EQ(coordinateText(1e7), "10000000.000000");
    std::setlocale(LC_ALL, "C");
}

TEST(ServiceAddress, AcceptsHttpsAndLoopbackHttpOnly)
{
    // An accepted address comes back as its base with trailing slashes removed. Rejected addresses
    // have an empty base. http is allowed only for 127.x.x.x, localhost in any case and [::1], and
    // look-alike hosts or a userinfo prefix must not pass.
    const struct {
        std::string address;
        bool accepted;
        std::string base;
    } cases[] = {
        {"https://maps.example.org", true, "https://maps.example.org"},
        {"https://maps.example.org/", true, "https://maps.example.org"},
        {"https://maps.example.org:8443//", true, "https://maps.example.org:8443"},
        {"https://maps.example.org/proxy", true, "https://maps.example.org/proxy"},
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080"},
        {"http://127.12.0.3", true, "http://127.12.0.3"},
        {"http://localhost:9000/", true, "http://localhost:9000"},
        {"http://LocalHost", true, "http://LocalHost"},
        {"http://[::1]:8080", true, "http://[::1]:8080"},
        {"http://maps.example.org", false, ""},
        {"http://128.0.0.1", false, ""},
        {"http://10.0.0.1", false, ""},
        {"http://127.0.0.1.example.org", false, ""},
        {"http://localhost.example.org", false, ""},
        {"http://127.0.0.1@maps.example.org", false, ""},
        {"http://[::2]", false, ""},
        {"http://[::ffff:8.8.8.8]", false, ""},
        {"ftp://127.0.0.1", false, ""},
        {"file:///etc/passwd", false, ""},
        {"maps.example.org", false, ""},
        {"https://maps.example.org/?x=1", false, ""},
        {"https://maps.example.org/#top", false, ""},
        {"https://", false, ""},
        {"https://maps example.org", false, ""},
    };
    for (const auto& c : cases) {
        const ServiceAddressCheck check = checkServiceAddress(c.address);
        EXPECT_EQ(check.accepted, c.accepted) << c.address;
        EXPECT_EQ(check.base, c.base) << c.address;
        // A reason is present exactly when the address is rejected. It must never repeat the
        // address text itself.
        EXPECT_EQ(check.reason.empty(), c.accepted) << c.address;
        EXPECT_EQ(check.reason.find(c.address), std::string::npos) << "the reason quotes " << c.address;
    }
}

}  // namespace
}  // namespace vantelo
