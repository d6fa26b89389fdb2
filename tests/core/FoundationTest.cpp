#include "platform/GObjectHandle.h"
#include "platform/Image.h"
#include "platform/MainQueue.h"
#include "platform/Settings.h"

#include "TemporaryHome.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantelo {
namespace {

using platform::Image;
using platform::MainQueue;
using platform::Settings;
namespace settings = platform::settings;

TEST(MainQueue, RunsBlocksInPostingOrderIncludingThosePostedWhileDraining)
{
    MainQueue queue;
    std::vector<std::string> ran;
    queue.async([&] {
        ran.push_back("a");
        queue.async([&] { ran.push_back("a2"); });
    });
    queue.async([&] { ran.push_back("b"); });
    queue.async({});  // an empty block is dropped, not run
    EXPECT_EQ(queue.pending(), 2u);

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a2"}));
    EXPECT_FALSE(queue.runOne());
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, RunOneRunsOnlyTheOldestBlock)
{
    MainQueue queue;
    int first = 0, second = 0;
    queue.async([&] { ++first; });
    queue.async([&] { ++second; });
    EXPECT_TRUE(queue.runOne());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.pending(), 1u);
}

TEST(MainQueue, AttachedQueueRunsFromTheGLibMainContext)
{
    MainQueue queue;
    std::vector<int> ran;
    queue.async([&] { ran.push_back(1); });
    queue.attachToMainContext();
    queue.async([&] {
        ran.push_back(2);
        queue.async([&] { ran.push_back(3); });
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (queue.pending() > 0 && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The idle source is gone once the queue is empty; a later post brings it back.
    queue.async([&] { ran.push_back(4); });
    while (queue.pending() > 0 && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(ran.back(), 4);
}

class SettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::temporaryHome(); }

    void SetUp() override
    {
        for (const char* name : {"VANTELO_MAP_SERVICE_URL", "VANTELO_MAP_SERVICE_KEY",
                                 "VANTELO_MAPS_API_KEY"})
            g_unsetenv(name);
        g_remove(Settings::configFilePath().c_str());
    }
    void TearDown() override { SetUp(); }

    static void writeConfig(const char* text)
    {
        const std::string path = Settings::configFilePath();
        char* folder = g_path_get_dirname(path.c_str());
        g_mkdir_with_parents(folder, 0700);
        g_free(folder);
        ASSERT_TRUE(g_file_set_contents(path.c_str(), text, -1, nullptr));
    }
};

TEST_F(SettingsTest, ConfigFileIsUnderTheUserConfigFolder)
{
    EXPECT_EQ(Settings::configFilePath(), testing::temporaryHome() + "/.config/vantelo/settings.ini");
}

TEST_F(SettingsTest, MissingFileAndEnvironmentGiveNothing)
{
    const Settings loaded = Settings::load();
    EXPECT_FALSE(loaded.value(settings::mapServiceAddress));
    EXPECT_FALSE(loaded.value(settings::mapServiceKey));
    EXPECT_FALSE(loaded.value(settings::mapViewKey));
}

TEST_F(SettingsTest, EnvironmentWinsOverTheFileAndEmptyCountsAsAbsent)
{
    writeConfig("[map-service]\nurl=https://maps.example.org\nkey=\n"
                "[map-view]\nkey=file-view-key\n");
    g_setenv("VANTELO_MAP_SERVICE_URL", "http://127.0.0.1:8080", TRUE);
    g_setenv("VANTELO_MAPS_API_KEY", "", TRUE);

    const Settings loaded = Settings::load();
    EXPECT_EQ(loaded.value(settings::mapServiceAddress), "http://127.0.0.1:8080");
    EXPECT_FALSE(loaded.value(settings::mapServiceKey));  // empty in the file
    EXPECT_EQ(loaded.value(settings::mapViewKey), "file-view-key");  // empty in the environment

    g_unsetenv("VANTELO_MAP_SERVICE_URL");
    EXPECT_EQ(Settings::load().value(settings::mapServiceAddress), "https://maps.example.org");
}

TEST_F(SettingsTest, BrokenFileGivesNothingButTheEnvironment)
{
    writeConfig("this is not a key file\n[");
    g_setenv("VANTELO_MAP_SERVICE_KEY", "env-key", TRUE);
    const Settings loaded = Settings::load();
    EXPECT_EQ(loaded.value(settings::mapServiceKey), "env-key");
    EXPECT_FALSE(loaded.value(settings::mapServiceAddress));
}

TEST(SettingsValues, ExplicitValuesTreatEmptyAsAbsent)
{
    const Settings values = Settings::fromValues(
        {{"VANTELO_MAP_SERVICE_URL", "https://maps.example.org"}, {"VANTELO_MAP_SERVICE_KEY", ""}});
    EXPECT_EQ(values.value(settings::mapServiceAddress), "https://maps.example.org");
    EXPECT_FALSE(values.value(settings::mapServiceKey));
    EXPECT_FALSE(values.value(settings::mapViewKey));
}

class ImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::temporaryHome(); }
};

TEST_F(ImageTest, NamedFallsBackToAFilePathAndGivesEmptyForUnknownNames)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 5, 7);
    gdk_pixbuf_fill(pixbuf, 0x336699FF);
    const std::string path = testing::temporaryHome() + "/picture.png";
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);

    const Image byPath = Image::named(path);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath.width(), 5);
    EXPECT_EQ(byPath.height(), 7);

    EXPECT_FALSE(Image::named(""));
    EXPECT_FALSE(Image::named("no such picture.jpg"));
    EXPECT_FALSE(Image::named(testing::temporaryHome() + "/missing.png"));
    // A NUL would cut the path short at "picture.png".
    EXPECT_FALSE(Image::named(path + std::string("\0.other", 7)));
}

TEST_F(ImageTest, NamedAtASizeDecodesJustLargeEnoughToCoverIt)
{
    const struct {
        int width, height;  // of the file
        int coverWidth, coverHeight;
        int decodedWidth, decodedHeight;
    } cases[] = {
        {400, 300, 96, 72, 96, 72},     // same proportions
        {300, 400, 96, 72, 96, 128},    // portrait: the width decides
        {800, 200, 96, 72, 288, 72},    // panorama: the height decides
        {50, 40, 96, 72, 50, 40},       // smaller than the size: as it is
        {400, 300, 0, 0, 400, 300},     // no size: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, c.width, c.height);
        gdk_pixbuf_fill(pixbuf, 0x336699FF);
        const std::string path = testing::temporaryHome() + "/sized.png";
        ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
        g_object_unref(pixbuf);

        const Image image = Image::named(path, c.coverWidth, c.coverHeight);
        ASSERT_TRUE(image);
        EXPECT_EQ(image.width(), c.decodedWidth);
        EXPECT_EQ(image.height(), c.decodedHeight);
    }
    EXPECT_FALSE(Image::named(testing::temporaryHome() + "/missing.png", 96, 72));
    EXPECT_FALSE(Image::named(testing::temporaryHome(), 96, 72));  // a folder
}

TEST_F(ImageTest, SharesPixelsAndRoundTripsThroughPng)
{
    const Image image = Image::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2));
    Image copy = image;
    EXPECT_EQ(copy.pixbuf(), image.pixbuf());
    Image moved = std::move(copy);
    EXPECT_EQ(moved.pixbuf(), image.pixbuf());

    const auto png = image.pngData();
    ASSERT_TRUE(png);
    const Image decoded = Image::fromBytes(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.width(), 3);
    EXPECT_FALSE(Image().pngData());
    EXPECT_EQ(Image().description(), "<Image: none>");
}

TEST_F(ImageTest, UndecodableBytesGiveAnEmptyImage)
{
    // Past the loader's 1 KiB header buffer the write itself fails; below it
    // the close does.
    EXPECT_FALSE(Image::fromBytes(std::vector<std::uint8_t>(4096, 'x')));
    std::vector<std::uint8_t> brokenPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_FALSE(Image::fromBytes(brokenPng));
    brokenPng.resize(4096, 0xEE);
    EXPECT_FALSE(Image::fromBytes(brokenPng));
    EXPECT_FALSE(Image::fromBytes({}));
}

TEST(GObjectHandle, SignalConnectionEndsWithItsOwnerAndOutlivesItsObject)
{
    int calls = 0;
    auto count = G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { ++*static_cast<int*>(data); });
    auto action = platform::GObjectHandle<GSimpleAction>::adopt(g_simple_action_new("a", nullptr));
    {
        platform::SignalConnection connection(action.get(), "activate", count, &calls);
        g_action_activate(G_ACTION(action.get()), nullptr);
    }
    g_action_activate(G_ACTION(action.get()), nullptr);
    EXPECT_EQ(calls, 1);

    platform::SignalConnection outlived;
    {
        auto handle = platform::GObjectHandle<GSimpleAction>::adopt(g_simple_action_new("b", nullptr));
        outlived = platform::SignalConnection(handle.get(), "activate", count, &calls);
    }
    // The object went first: nothing is left to disconnect, and nothing warns.
    outlived.disconnect();
    EXPECT_FALSE(outlived.connected());
}

}  // namespace
}  // namespace vantelo
