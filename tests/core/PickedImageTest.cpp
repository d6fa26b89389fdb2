/*
 * Tests loadPickedImage and its async form. A JPEG carrying an EXIF orientation is decoded and
 * turned upright, and a file that is not a picture, or does not exist, gives an empty Image and
 * exactly one log line. The async load answers through its callback only after the call returns.
 * The sideways JPEG is built in memory by encoding a two-colour picture and splicing an EXIF block
 * into it.
 */
#include "platform/media/PickedImage.h"

#include "MediaTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantelo {
namespace {

using platform::Image;
using ::testing::HasSubstr;

// A JPEG whose EXIF says "turn me a quarter clockwise" (orientation 6): the
// left half of the stored picture is red, the right half blue.
std::string sidewaysJpeg()
{
    // No alpha channel, since JPEG holds none; 32 wide by 16 high, filled blue first.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 16);
    gdk_pixbuf_fill(pixbuf, 0x0000FFFF);
    // The subpixbuf shares the parent's pixels, so filling it paints the left 16 columns red;
    // unreferencing it afterwards leaves the parent's pixels as painted.
    GdkPixbuf* left = gdk_pixbuf_new_subpixbuf(pixbuf, 0, 0, 16, 16);
    gdk_pixbuf_fill(left, 0xFF0000FF);
    g_object_unref(left);
    gchar* buffer = nullptr;
    gsize size = 0;
    // Quality 100 keeps the colours close to pure red and blue through lossy encoding.
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "100", nullptr));
    g_object_unref(pixbuf);
    std::string jpeg(buffer, size);
    g_free(buffer);

    // APP1: "Exif", a big-endian TIFF header and one IFD entry, Orientation
    // (0x0112), SHORT, count 1, value 6.
    const std::string exif("\xFF\xE1\x00\x22"
                           "Exif\x00\x00"
                           "MM\x00\x2A\x00\x00\x00\x08"
                           "\x00\x01"
                           "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                           "\x00\x00\x00\x00",
                           36);
    jpeg.insert(2, exif);  // right after the start-of-image marker
    return jpeg;
}

TEST(PickedImage, DecodesAndTurnsThePictureUpright)
{
    testing::TemporaryFolder folder;
    const std::string jpeg = sidewaysJpeg();
    const std::string path = folder.file("sideways.jpg");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), jpeg.data(), static_cast<gssize>(jpeg.size()), nullptr));

    const Image image = platform::loadPickedImage(path);
    ASSERT_TRUE(image);
    // Width and height swap with the quarter turn: 32 by 16 as stored becomes 16 by 32.
    EXPECT_EQ(image.width(), 16);
    EXPECT_EQ(image.height(), 32);
    // A quarter turn clockwise brings the left half to the top.
    const auto top = testing::pixelAt(image, 8, 4);
    // The samples sit well inside each half, away from row 16 where JPEG blurs the colour edge;
    // the 200 and 60 bounds allow for lossy colours.
    const auto bottom = testing::pixelAt(image, 8, 27);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
}

TEST(PickedImage, AFileThatIsNoPictureGivesNoImageAndOneLogLine)
{
    testing::TemporaryFolder folder;
    const std::string broken = folder.file("broken.jpg");
    // The file opens but holds no picture, so the failure comes from decoding, while the missing
    // file fails on reading.
    ASSERT_TRUE(g_file_set_contents(broken.c_str(), "\xFF\xD8\xFF\xE0 not really a JPEG", -1, nullptr));
    const std::string missing = folder.file("missing.png");

    for (const std::string& path : {broken, missing}) {
        ::testing::internal::CaptureStderr();
        const Image image = platform::loadPickedImage(path);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(image) << path;
        EXPECT_THAT(log, HasSubstr("Could not read the picture " + path)) << log;
        // Exactly one newline in the log, so each failure is reported once.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

TEST(PickedImage, LoadsOffTheMainThreadAndAnswersLater)
{
    testing::TemporaryFolder folder;
    const std::string path = folder.file("green.png");
    ASSERT_TRUE(gdk_pixbuf_save(testing::solidImage(3, 5, 0x00FF00FF).pixbuf(), path.c_str(), "png", nullptr,
                                nullptr));

    std::optional<Image> loaded;
    platform::loadPickedImageAsync(path, nullptr, [&](Image image) { loaded = std::move(image); });
    // Still empty right after the call, so the answer comes later, not during it.
    EXPECT_FALSE(loaded) << "the picture arrives later";
    ASSERT_TRUE(testing::iterateUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(loaded->width(), 3);
    EXPECT_EQ(loaded->height(), 5);
}

}  // namespace
}  // namespace vantelo
