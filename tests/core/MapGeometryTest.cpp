/*
 * Checks the map geometry helpers against fixed tables and seeded random input: polyline decoding
 * with its error messages, encoding round trips and mutated text; bounding boxes and camera
 * defaults; Web Mercator tiles, world pixels and zoom fitting; tile URL templates with keys and
 * cache names; and the tinting of a pin image. Each test calls the platform functions directly and
 * compares their results with expected values, so no state passes from one test to another. Random
 * input comes from std::mt19937 with fixed seeds, so every run sees the same paths and mutations.
 */
#include "platform/map/core/CoordinateBounds.h"
#include "platform/map/core/EncodedPolyline.h"
#include "platform/map/core/PinImage.h"
#include "platform/map/core/TileTemplate.h"
#include "platform/map/core/WebMercator.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vantelo {
namespace {

using platform::CameraPosition;
using platform::Coordinate;
using platform::CoordinateBounds;
using platform::decodePolyline;
using platform::encodePolyline;
using ::testing::HasSubstr;
using ::testing::Not;
namespace webmercator = platform::webmercator;
namespace tiles = platform::tiles;

// Encoded polylines -------------------------------------------------------

struct DecodeCase {
    const char* name;
    std::string text;
    std::vector<Coordinate> path;  // expected when ok
    const char* error;             // a part of the expected error, or nullptr
};

TEST(EncodedPolyline, DecodesValidTextAndRefusesBrokenText)
{
    const std::vector<DecodeCase> cases = {
        {"empty text is the empty path", "", {}, nullptr},
        {"the format's own example", "_p~iF~ps|U_ulLnnqC_mqNvxq`@",
         {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}, nullptr},
        {"zero deltas", "????", {{0, 0}, {0, 0}}, nullptr},
        {"a latitude without its longitude", "_p~iF", {}, "has a latitude but no longitude"},
        {"cut inside a value", "_p~iF~ps", {}, "ends inside the value that starts at character 6"},
        {"a space", "_p~iF~ps|U ", {}, "character 11 is not part"},
        {"a control character", std::string("_p~iF\x7f?", 7), {}, "character 6 is not part"},
        {"a byte above ASCII", "\xc3\xa9?", {}, "character 1 is not part"},
        {"a NUL inside the text", std::string("??\0?", 4), {}, "character 3 is not part"},
        {"eight chunks", "~~~~~~~?", {}, "longer than 32 bits"},
        {"seven chunks over 32 bits", "~~~~~~^?", {}, "longer than 32 bits"},
        {"a point off the globe", "`~oia@`~oia@", {}, "lies off the globe"},
        {"off the globe after good points", "_p~iF~ps|U_ulLnnqC~~~~~B?", {}, "starts at character 19"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::DecodedPolyline decoded = decodePolyline(c.text);
        // Points are compared within 1e-9 rather than exactly, because decoded degrees are
        // floating point.
        if (!c.error) {
            ASSERT_TRUE(decoded.ok()) << decoded.error;
            ASSERT_EQ(decoded.path.size(), c.path.size());
            for (std::size_t i = 0; i < c.path.size(); ++i) {
                EXPECT_NEAR(decoded.path[i].latitude, c.path[i].latitude, 1e-9);
                EXPECT_NEAR(decoded.path[i].longitude, c.path[i].longitude, 1e-9);
            }
        } else {
            // A failed decode must return an empty path, even when good points came before the
            // error.
            EXPECT_FALSE(decoded.ok());
            EXPECT_THAT(decoded.error, HasSubstr(c.error));
            EXPECT_TRUE(decoded.path.empty());
        }
    }
}

// Starts at a fixed point and steps at most 0.01 degrees per axis. Even 200 points stay within 2
// degrees of the start, far from the globe's limits.
std::vector<Coordinate> campusWalk(std::mt19937& random, int points)
{
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    std::vector<Coordinate> path{{37.4275, -122.1697}};
    while (static_cast<int>(path.size()) < points)
        path.push_back({path.back().latitude + step(random), path.back().longitude + step(random)});
    return path;
}

TEST(EncodedPolyline, EncodingRoundTripsAtFiveDecimals)
{
    std::mt19937 random(7);
    const std::vector<Coordinate> path = campusWalk(random, 200);
    const platform::DecodedPolyline decoded = decodePolyline(encodePolyline(path));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.path.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Encoding keeps five decimals, so rounding moves each value by at most half of 1e-5; the
        // extra 1e-12 allows for floating-point error on top.
        EXPECT_NEAR(decoded.path[i].latitude, path[i].latitude, 0.5e-5 + 1e-12);
        EXPECT_NEAR(decoded.path[i].longitude, path[i].longitude, 0.5e-5 + 1e-12);
    }
    // The extremes of the globe survive too.
    const std::vector<Coordinate> corners = {{90, 180}, {-90, -180}, {0, 0}, {-90, 180}};
    // Whole-degree corners, including ±90 and ±180, come back exactly equal with no tolerance.
    const platform::DecodedPolyline extremes = decodePolyline(encodePolyline(corners));
    ASSERT_TRUE(extremes.ok()) << extremes.error;
    EXPECT_EQ(extremes.path, corners);
}

// Every prefix and tens of thousands of random mutations of a real route:
// each decodes or fails cleanly (no crash, no read past the end under the
// sanitizers), and a success never holds a point off the globe.
TEST(EncodedPolyline, PrefixesAndMutationsDecodeOrFailCleanly)
{
    std::mt19937 random(20151129);
    const std::string route = encodePolyline(campusWalk(random, 60));

    // Applies the two rules every result must keep: a success stays within ±90 and ±180, and a
    // failure holds no points.
    auto checkClean = [](const std::string& text) {
        const platform::DecodedPolyline decoded = decodePolyline(text);
        if (decoded.ok()) {
            for (const Coordinate& point : decoded.path) {
                ASSERT_LE(std::fabs(point.latitude), 90.0);
                ASSERT_LE(std::fabs(point.longitude), 180.0);
            }
        } else {
            ASSERT_TRUE(decoded.path.empty());
        }
    };

    int failedPrefixes = 0;
    for (std::size_t length = 0; length <= route.size(); ++length) {
        // Copied, so that a read past the prefix's end is a read past an allocation.
        const std::string prefix = route.substr(0, length);
        checkClean(prefix);
        // Some prefixes must fail, or the loop would never reach the error paths.
        failedPrefixes += decodePolyline(prefix).ok() ? 0 : 1;
    }
    EXPECT_GT(failedPrefixes, 0);

    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> operation(0, 3);
    int failures = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = route;
        // Rounds cycle through one to four edits, 5000 rounds each.
        const int edits = 1 + round % 4;
        // The loop stops on empty text, because drawing a position there would need an upper bound
        // of size minus one, which is below zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
            switch (operation(random)) {
            // The four operations replace a byte, insert a byte, delete a byte, or cut the text at
            // the position.
            case 0: text[at] = static_cast<char>(anyByte(random)); break;
            case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(anyByte(random))); break;
            case 2: text.erase(at, 1); break;
            default: text.resize(at); break;
            }
        }
        checkClean(text);
        failures += decodePolyline(text).ok() ? 0 : 1;
    }
    EXPECT_GT(failures, 1000);  // the mutations do reach the error paths
}

TEST(EncodedPolyline, LongTextsEndPromptly)
{
    // Endless continuation chunks stop at the eighth; a long run of zeros is a long path.
    EXPECT_THAT(decodePolyline(std::string(1 << 20, '~')).error, HasSubstr("longer than 32 bits"));
    // Each point is two values, so 1<<20 one-chunk zeros give 1<<19 points.
    EXPECT_EQ(decodePolyline(std::string(1 << 20, '?')).path.size(), std::size_t{1} << 19);
}

// Bounds and the camera -----------------------------------------------------

TEST(CoordinateBounds, GrowsToIncludeEachCoordinate)
{
    const CoordinateBounds none;
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.contains({0, 0}));

    // including returns a grown copy; from an empty box it gives a box whose two corners are the
    // one point.
    const CoordinateBounds point = none.including({37.43, -122.17});
    EXPECT_TRUE(point.isValid());
    EXPECT_EQ(point, CoordinateBounds({37.43, -122.17}, {37.43, -122.17}));

    // Two corners in any order give the same box.
    const CoordinateBounds box({37.44, -122.15}, {37.42, -122.18});
    EXPECT_EQ(box.southWest(), (Coordinate{37.42, -122.18}));
    EXPECT_EQ(box.northEast(), (Coordinate{37.44, -122.15}));

    struct Case {
        Coordinate added;
        Coordinate southWest;
        Coordinate northEast;
    };
    // An added point moves only the sides it lies beyond. North moves only the north-east
    // latitude, to 37.50, and a point inside changes nothing.
    const Case cases[] = {
        {{37.43, -122.16}, {37.42, -122.18}, {37.44, -122.15}},  // inside: unchanged
        {{37.50, -122.16}, {37.42, -122.18}, {37.50, -122.15}},  // north
        {{37.30, -122.16}, {37.30, -122.18}, {37.44, -122.15}},  // south
        {{37.43, -122.00}, {37.42, -122.18}, {37.44, -122.00}},  // east
        {{37.43, -122.30}, {37.42, -122.30}, {37.44, -122.15}},  // west
        {{37.60, -122.40}, {37.42, -122.40}, {37.60, -122.15}},  // north-west
    };
    for (const Case& c : cases) {
        const CoordinateBounds grown = box.including(c.added);
        EXPECT_EQ(grown.southWest(), c.southWest);
        EXPECT_EQ(grown.northEast(), c.northEast);
        EXPECT_TRUE(grown.contains(c.added));
        EXPECT_TRUE(grown.contains(box.southWest()) && grown.contains(box.northEast()));
    }
}

TEST(CameraPosition, TargetAndZoomLeaveBearingAndViewingAngleAtZero)
{
    const CameraPosition plain = CameraPosition::cameraWithTarget({37.43, -122.17}, 9.0f);
    EXPECT_EQ(plain.target, (Coordinate{37.43, -122.17}));
    EXPECT_EQ(plain.zoom, 9.0f);
    EXPECT_EQ(plain.bearing, 0.0);
    EXPECT_EQ(plain.viewingAngle, 0.0);
    // The optional third and fourth arguments are the bearing and then the viewing angle.
    const CameraPosition full = CameraPosition::cameraWithTarget({1, 2}, 14.0f, 30.0, 45.0);
    EXPECT_EQ(full.bearing, 30.0);
    EXPECT_EQ(full.viewingAngle, 45.0);
}

TEST(WebMercator, TilesOfKnownPlaces)
{
    struct Case {
        Coordinate where;
        int zoom;
        webmercator::TileIndex tile;
    };
    // TileIndex is x, y, then zoom. London lies 511.6 tiles from the west edge of 1024 at zoom 10,
    // hence x 511. At zoom 1 the origin sits on the corner of four tiles and falls in tile 1, 1.
    // Latitude 89 lies north of the tiles' edge and clamps to row 0, and -90 at zoom 2 clamps to
    // the last row, 3.
    const Case cases[] = {
        {{0, 0}, 0, {0, 0, 0}},
        {{0, 0}, 1, {1, 1, 1}},
        {{51.5074, -0.1278}, 10, {511, 340, 10}},
        {{-33.8688, 151.2093}, 12, {3768, 2457, 12}},
        {{89, 179.999}, 3, {7, 0, 3}},   // beyond the tiles' edge: clamped
        {{-90, -180}, 2, {0, 3, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webmercator::tileAt(c.where, c.zoom), c.tile) << c.where.latitude << "," << c.where.longitude;
}

TEST(WebMercator, WorldPixelsRoundTrip)
{
    for (const Coordinate where : {Coordinate{37.4275, -122.1697}, Coordinate{-45.0, 170.0}, Coordinate{0, 0}}) {
        for (double zoom : {0.0, 9.0, 14.5, 19.0}) {
            const Coordinate back = webmercator::fromWorld(webmercator::toWorld(where, zoom), zoom);
            EXPECT_NEAR(back.latitude, where.latitude, 1e-9);
            EXPECT_NEAR(back.longitude, where.longitude, 1e-9);
        }
    }
    // One tile is 256 pixels: the world at zoom 2 is 1024 wide, and the equator halfway down.
    const webmercator::WorldPoint middle = webmercator::toWorld({0, 0}, 2);
    EXPECT_DOUBLE_EQ(middle.x, 512.0);
    EXPECT_NEAR(middle.y, 512.0, 1e-9);
}

TEST(WebMercator, FittingStepsDownFromTheMaximumZoomUntilTheBoxFits)
{
    // 0.3515625 degrees of longitude are 256 pixels at zoom 10.
    const CoordinateBounds span256AtZoom10({0, 0}, {0, 0.3515625});
    // The campus box spans 0.02 degrees of longitude and 0.015 of latitude. On the phone 232
    // pixels are free across; they hold its width of about 116 at zoom 13 but not 233 at zoom 14.
    // On the desktop the width, 932 pixels at zoom 16, fits in 1072, but the height, about 880,
    // exceeds 672, so the answer is 15.
    const CoordinateBounds campus({37.4200, -122.1800}, {37.4350, -122.1600});

    struct Case {
        const char* name;
        CoordinateBounds bounds;
        double width, height, padding;
        int minZoom, maxZoom;
        float zoom;
    };
    // The free size is the view less twice the padding. 272 pixels hold the 256-pixel span at zoom
    // 10; 172 do not, so zoom 9, where the span is 128. With 120 pixels and 64 padding nothing is
    // free, so no zoom fits and the minimum, 2, comes back. The tall box's 10 degrees are about
    // 229 pixels high at zoom 5 and 457 at zoom 6, over the 300 available.
    const Case cases[] = {
        {"one point: the maximum zoom", CoordinateBounds({37.43, -122.17}, {37.43, -122.17}), 400, 400, 64, 0, 19, 19},
        {"256 pixels in 272 free", span256AtZoom10, 400, 400, 64, 0, 19, 10},
        {"256 pixels in 172 free", span256AtZoom10, 300, 400, 64, 0, 19, 9},
        {"no padding, exactly wide enough", span256AtZoom10, 256, 400, 0, 0, 19, 10},
        {"the maximum zoom caps it", span256AtZoom10, 4000, 4000, 0, 0, 8, 8},
        {"the whole world in a small view: the minimum", CoordinateBounds({-80, -179}, {80, 179}), 120, 120, 64, 2, 19, 2},
        {"height decides a tall box", CoordinateBounds({0, 0}, {10, 0.0001}), 2000, 300, 0, 0, 19, 5},
        {"a narrow phone", campus, 360, 640, 64, 0, 19, 13},
        {"a desktop window", campus, 1200, 800, 64, 0, 19, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto camera =
            webmercator::cameraFitting(c.bounds, c.width, c.height, c.padding, c.minZoom, c.maxZoom);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->zoom, c.zoom);
        EXPECT_EQ(camera->bearing, 0.0);

        // The box fits at that zoom, and (below the maximum) would not at the next.
        auto fits = [&](double zoom) {
            const auto sw = webmercator::toWorld(c.bounds.southWest(), zoom);
            const auto ne = webmercator::toWorld(c.bounds.northEast(), zoom);
            return ne.x - sw.x <= std::max(1.0, c.width - 2 * c.padding) &&
                   sw.y - ne.y <= std::max(1.0, c.height - 2 * c.padding);
        };
        // At the minimum zoom the box may not fit at all, as the whole-world case shows, so only
        // zooms above the minimum are checked to fit. Only zooms below the maximum are checked
        // against the next zoom up.
        if (camera->zoom > static_cast<float>(c.minZoom)) {
            EXPECT_TRUE(fits(camera->zoom));
        }
        if (camera->zoom < static_cast<float>(c.maxZoom)) {
            EXPECT_FALSE(fits(camera->zoom + 1));
        }

        // The target is the box's middle on the map.
        const auto sw = webmercator::toWorld(c.bounds.southWest(), camera->zoom);
        const auto ne = webmercator::toWorld(c.bounds.northEast(), camera->zoom);
        const auto target = webmercator::toWorld(camera->target, camera->zoom);
        EXPECT_NEAR(target.x, (sw.x + ne.x) / 2, 1e-6);
        EXPECT_NEAR(target.y, (sw.y + ne.y) / 2, 1e-6);
    }
    EXPECT_FALSE(webmercator::cameraFitting(CoordinateBounds(), 400, 400, 64, 0, 19));
}

// Tile addresses ------------------------------------------------------------

TEST(TileTemplate, AcceptsHttpsOrLoopbackHttpWithTheTilePlaceholders)
{
    struct Case {
        const char* templ;
        bool accepted;
        const char* reason;
        const char* host;
    };
    const Case cases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", true, "", "tile.openstreetmap.org"},
        {"https://tiles.example.org/{z}/{x}/{y}.png?key={key}", true, "", "tiles.example.org"},
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true, "", "127.0.0.1"},
        {"http://localhost/{z}/{x}/{y}.png", true, "", "localhost"},
        {"http://[::1]:9000/t/{z}/{x}/{y}.png?key={key}", true, "", "[::1]"},
        {"https://tiles.example.org/{z}/{x}/{tmsy}.png", true, "", "tiles.example.org"},
        {"http://tiles.example.org/{z}/{x}/{y}.png", false, "plain http", ""},
        {"ftp://tiles.example.org/{z}/{x}/{y}.png", false, "only https", ""},
        {"https://tiles.example.org/{z}/{x}.png", false, "{z}, {x} and {y}", ""},
        {"tiles.example.org/{z}/{x}/{y}.png", false, "not a valid URL", ""},
        {"", false, "{z}, {x} and {y}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        const tiles::TemplateCheck check = tiles::checkTemplate(c.templ);
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.host, c.host);
        EXPECT_THAT(check.reason, HasSubstr(c.reason));
        // An accepted template has an empty reason and a refused one always has a reason. The
        // missing "example" checks that no reason quotes the template's host.
        EXPECT_EQ(check.reason.empty(), c.accepted);
        EXPECT_THAT(check.reason, Not(HasSubstr("example")));
    }
}

TEST(TileTemplate, KeyIsFilledEncodedAndKeptOutOfTheCacheName)
{
    const std::string templ = "https://tiles.example.org/{z}/{x}/{y}.png?key={key}&again={key}";
    // Only the lower-case {key} counts.
    EXPECT_TRUE(tiles::needsKey(templ));
    EXPECT_FALSE(tiles::needsKey("https://tiles.example.org/{z}/{x}/{y}.png"));
    EXPECT_FALSE(tiles::needsKey("https://tiles.example.org/{z}/{x}/{y}.png?key={KEY}"));

    EXPECT_EQ(tiles::fillKey(templ, "Vq7-Zr2_Lm9"),
              "https://tiles.example.org/{z}/{x}/{y}.png?key=Vq7-Zr2_Lm9&again=Vq7-Zr2_Lm9");
    // The key is percent-encoded before it goes in: space, & and / become %20, %26 and %2F, so
    // they are not read as URL syntax.
    EXPECT_EQ(tiles::fillKey(templ, "a b&c/d"),
              "https://tiles.example.org/{z}/{x}/{y}.png?key=a%20b%26c%2Fd&again=a%20b%26c%2Fd");
    EXPECT_EQ(tiles::fillKey("https://t.example.org/{z}/{x}/{y}.png", "secret"),
              "https://t.example.org/{z}/{x}/{y}.png");

    // The key stays as filled in; each tile fills its own numbers, TMS servers
    // counting rows from the south.
    EXPECT_EQ(tiles::tileAddress(tiles::fillKey(templ, "k{y}"), 3, 5, 1),
              "https://tiles.example.org/3/5/1.png?key=k%7By%7D&again=k%7By%7D");
    // {tmsy} counts rows from the south: zoom 3 has 8 rows, so row 1 becomes 8 − 1 − 1 = 6.
    EXPECT_EQ(tiles::tileAddress("http://127.0.0.1:8080/{z}/{x}/{tmsy}/{y}.png", 3, 5, 1),
              "http://127.0.0.1:8080/3/5/6/1.png");
    EXPECT_EQ(tiles::tileAddress("https://t.example.org/{z}/{x}/{y}.png", 0, 0, 0), "https://t.example.org/0/0/0.png");

    const std::string cache = tiles::cacheName(templ);
    // After the "vantelo-" prefix, each character that is not a lower-case letter becomes one '_',
    // so "://" turns into three. The name comes from the template with {key} unfilled.
    EXPECT_EQ(cache, "vantelo-https___tiles_example_org__z___x___y__png_key__key__again__key_");
    EXPECT_EQ(cache.find_first_not_of("abcdefghijklmnopqrstuvwxyz_-"), std::string::npos);
}

// The pin's tint ------------------------------------------------------------

TEST(PinImage, TintMultipliesColourAndKeepsTransparency)
{
    // Four RGBA pixels of 8-bit channels make a single row, the 16 bytes copied below.
    GdkPixbuf* strip = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 1);
    guint8* p = gdk_pixbuf_get_pixels(strip);
    const guint8 source[16] = {255, 255, 255, 255,   // white body
                               128, 128, 128, 128,   // half-transparent grey
                               0, 0, 0, 255,         // dark outline
                               255, 255, 255, 0};    // transparent padding
    std::copy(std::begin(source), std::end(source), p);
    const platform::Image pin = platform::Image::adopt(strip);

    // Factors 1, 1, 0 keep red and green and remove blue while alpha passes unchanged. The grey
    // pixel becomes 128, 128, 0 with alpha still 128, and the padding stays transparent.
    const platform::Image yellow = platform::tintedImage(pin, 1.0, 1.0, 0.0);
    ASSERT_TRUE(yellow);
    ASSERT_NE(yellow.pixbuf(), pin.pixbuf());
    const guint8* t = gdk_pixbuf_get_pixels(yellow.pixbuf());
    const std::vector<int> tinted(t, t + 16);
    EXPECT_EQ(tinted, (std::vector<int>{255, 255, 0, 255, 128, 128, 0, 128, 0, 0, 0, 255, 255, 255, 0, 0}));
    // The source is left as it was.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 255, 255, 255}));

    // A picture without alpha gains an opaque one; out-of-range channels are clamped.
    GdkPixbuf* opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
    // Each colour channel is 200 (0xc8); the last byte is ignored because this pixbuf has no
    // alpha.
    gdk_pixbuf_fill(opaque, 0xc8c8c8ff);
    const platform::Image red = platform::tintedImage(platform::Image::adopt(opaque), 2.0, -1.0, 0.0);
    const guint8* r = gdk_pixbuf_get_pixels(red.pixbuf());
    // The result gains alpha 255. A red factor of 2 gives 200, not 400 or 255, so it is the factor
    // that is clamped, to 1; -1 clamps to 0.
    EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{200, 0, 0, 255}));

    // An empty image gives an empty result.
    EXPECT_FALSE(platform::tintedImage(platform::Image(), 1, 0, 0));
}

}  // namespace
}  // namespace vantelo
