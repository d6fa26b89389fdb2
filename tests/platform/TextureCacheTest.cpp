/*
 * Tests TextureCache, which decodes a named picture for a size and keeps a bounded number of
 * textures. A texture is reused for the same name and size. It is decoded again when the file on
 * disk changes, and the least recently used one is dropped past capacity. The second test checks
 * that pictures set through setImageNamed share one texture per name and size request.
 */
#include "core/TemporaryHome.h"
#include "platform/ScreenTesting.h"

#include "platform/ui/TextureCache.h"
#include "platform/ui/View.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

namespace vantelo::testing {
namespace {

// Writes a solid-filled PNG of the given size. ASSERT_TRUE can only return from this void helper,
// so a failed save stops this function, not the test.
void writePicture(const std::string& path, int width, int height)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x336699FF);
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
}

TEST(TextureCacheTest, DecodesOncePerNameAndSizeAndAgainWhenTheFileChanges)
{
    // A capacity of three entries. The eviction check at the end relies on it.
    ui::TextureCache cache(3);
    auto photo = cache.texture("foodtrucks.jpg", 96, 72);
    ASSERT_TRUE(photo);
    EXPECT_EQ(cache.texture("foodtrucks.jpg", 96, 72), photo);
    EXPECT_GE(photo->get_width(), 96);
    EXPECT_GE(photo->get_height(), 72);
    // Aspect ratio is kept while decoding to cover the box. One side matches exactly and the other
    // is at least as large.
    EXPECT_TRUE(photo->get_width() == 96 || photo->get_height() == 72) << "decoded larger than it is shown";
    EXPECT_NE(cache.texture("foodtrucks.jpg", 192, 144), photo);
    EXPECT_FALSE(cache.texture("no such picture.jpg", 96, 72));

    const std::string path = temporaryHome() + "/posted.png";
    writePicture(path, 50, 40);
    auto posted = cache.texture(path, 96, 72);
    ASSERT_TRUE(posted);
    // A 50×40 file asked for at 96×72 stays 50 wide: small pictures are not scaled up.
    EXPECT_EQ(posted->get_width(), 50);
    EXPECT_EQ(cache.texture(path, 96, 72), posted);
    // Saved again under the same name, as a second check-in with the same text does.
    writePicture(path, 60, 30);
    // Same path and size, but the file's content changed, so a new texture of width 60 is decoded.
    auto replaced = cache.texture(path, 96, 72);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->get_width(), 60);
    g_remove(path.c_str());
    EXPECT_FALSE(cache.texture(path, 96, 72));

    // Beyond its capacity the cache lets the least recently used go.
    EXPECT_LE(cache.size(), 3u);
    cache.texture("art.jpg", 96, 72);
    cache.texture("concert.jpg", 96, 72);
    cache.texture("flashmob.jpg", 96, 72);
    // Three new names fill all three slots, so the first foodtrucks entry was evicted and decoding
    // again gives a new texture.
    EXPECT_NE(cache.texture("foodtrucks.jpg", 96, 72), photo);
}

TEST(TextureCacheTest, PicturesOfOneNameAndSizeShowOneTexture)
{
    Gtk::Picture first;
    Gtk::Picture second;
    Gtk::Picture larger;
    first.set_size_request(96, 72);
    second.set_size_request(96, 72);
    larger.set_size_request(192, 144);
    ui::setImageNamed(first, "concert.jpg");
    ui::setImageNamed(second, "concert.jpg");
    ui::setImageNamed(larger, "concert.jpg");
    ASSERT_TRUE(ui::hasImage(first));
    // The size request picks the decode size, so the two 96×72 pictures share one paintable while
    // the 192×144 one gets its own.
    EXPECT_EQ(first.get_paintable(), second.get_paintable());
    EXPECT_NE(larger.get_paintable(), first.get_paintable());

    ui::setImageNamed(second, "no such picture.jpg");
    EXPECT_FALSE(ui::hasImage(second));
}

}  // namespace
}  // namespace vantelo::testing
