/*
 * Tests for the platform layer beneath the app. They cover a main-thread block queue that drains
 * by hand or from the GLib main context, and a serial background worker. They cover settings read
 * from an INI file under the user config folder, with environment variables taking precedence.
 * They also cover shared images decoded from files or bytes, signal connections tied to their
 * owner, and the clock style read from a locale's short time pattern. The settings and image
 * suites keep their files under a temporary home, and the settings fixture clears the environment
 * and config file around every test.
 */
#include "platform/BackgroundQueue.h"
#include "platform/ClockStyle.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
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
    // A block posted while draining goes to the back of the queue, so a2 runs after b. drain keeps
    // going until the queue is empty and returns how many blocks it ran, here 3.
    queue.async([&] {
        ran.push_back("a");
        queue.async([&] { ran.push_back("a2"); });
    });
    queue.async([&] { ran.push_back("b"); });
    queue.async({});  // an empty block is dropped, not run
    // The empty block was never queued, so 2 are pending, not 3.
    EXPECT_EQ(queue.pending(), 2u);

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a2"}));
    // On an empty queue runOne runs nothing and reports false.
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
    // A block posted before attaching still runs once the queue is attached, ahead of the later
    // posts.
    queue.async([&] { ran.push_back(1); });
    queue.attachToMainContext();
    queue.async([&] {
        ran.push_back(2);
        queue.async([&] { ran.push_back(3); });
    });

    // The five-second deadline keeps a broken wake-up from hanging the test; iterating with FALSE
    // polls without blocking.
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

// Workers post their results to the main queue: every block still runs on
// the main thread, each poster's blocks in its order, and a post wakes a
// main loop that is waiting for nothing else.
TEST(MainQueue, PostsFromOtherThreadsWakeTheMainLoopAndRunOnTheMainThreadInOrder)
{
    MainQueue queue;
    queue.attachToMainContext();
    const auto mainThread = std::this_thread::get_id();
    // ran and allOnMainThread are unguarded, so they stay consistent only because every block runs
    // on the main thread.
    std::vector<std::pair<int, int>> ran;
    bool allOnMainThread = true;
    constexpr int posters = 4;
    constexpr int postsEach = 200;

    std::vector<std::thread> threads;
    for (int t = 0; t < posters; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < postsEach; ++i) {
                queue.async([&, t, i] {
                    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                    ran.emplace_back(t, i);
                });
            }
        });
    }
    // Only the posts can end these waits; the long timer is a safety net
    // whose firing would mean a post failed to wake the loop.
    bool safetyNetFired = false;
    // Returning G_SOURCE_CONTINUE keeps the source alive until g_source_remove below. Its firing
    // only sets the flag that ends the waits.
    const guint safetyNet = g_timeout_add_seconds(
        20,
        [](gpointer fired) -> gboolean {
            *static_cast<bool*>(fired) = true;
            return G_SOURCE_CONTINUE;
        },
        &safetyNetFired);
    // Iterating with TRUE blocks until a source is ready, so each pass needs some post to wake it.
    while (ran.size() < posters * postsEach && !safetyNetFired)
        g_main_context_iteration(nullptr, TRUE);
    for (auto& thread : threads)
        thread.join();

    // A single post made after the queue has drained checks that a fresh post still wakes a
    // blocking loop.
    std::thread late([&] { queue.async([&] { ran.emplace_back(posters, 0); }); });
    while (ran.size() < posters * postsEach + 1 && !safetyNetFired)
        g_main_context_iteration(nullptr, TRUE);
    late.join();
    g_source_remove(safetyNet);

    EXPECT_FALSE(safetyNetFired);
    ASSERT_EQ(ran.size(), posters * postsEach + 1u);
    EXPECT_TRUE(allOnMainThread);
    // One expected next index per poster, plus one for the late post filed as poster 4. Posters
    // may interleave, but each poster's indexes must appear as 0, 1, 2 and so on.
    std::vector<int> next(posters + 1, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "poster " << t;
        next[t] = i + 1;
    }
}

TEST(BackgroundQueue, RunsBlocksOneAtATimeInPostingOrderOnOneOtherThread)
{
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // running counts blocks in progress and mostRunning keeps its peak; a peak of 1 shows that no
    // two blocks overlapped.
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<bool> lastDone{false};
    {
        platform::BackgroundQueue queue("test-worker");
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                mostRunning = std::max(mostRunning.load(), ++running);
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
                --running;
                if (i == 49)
                    lastDone = true;
            });
        }
        // lastDone is atomic and set after the last push, so once it reads true the main thread
        // may read ran and threads.
        while (!lastDone)
            std::this_thread::yield();
    }
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(mostRunning, 1);
    ASSERT_FALSE(threads.empty());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    // All 50 blocks ran on one thread, and it is not the test's thread.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 50);
}

class SettingsTest : public ::testing::Test {
protected:
    // configFilePath resolves under the temporary home, as the first test checks; the home is set
    // up once for the whole suite.
    static void SetUpTestSuite() { testing::temporaryHome(); }

    void SetUp() override
    {
        // The variables that feed the settings, along with the config file, are cleared before and
        // after every test so that no value carries over.
        for (const char* name : {"VANTELO_MAP_SERVICE_URL", "VANTELO_MAP_SERVICE_KEY",
                                 "VANTELO_MAPS_API_KEY", "VANTELO_MAP_TILES_URL"})
            g_unsetenv(name);
        // g_remove also takes away an empty directory, such as the one the directory case leaves
        // behind.
        g_remove(Settings::configFilePath().c_str());
    }
    void TearDown() override { SetUp(); }

    static void writeConfig(const std::string& text)
    {
        // Makes the config folder with owner-only permissions before writing. The ASSERT below
        // returns only from this helper, not from the calling test.
        const std::string path = Settings::configFilePath();
        char* folder = g_path_get_dirname(path.c_str());
        g_mkdir_with_parents(folder, 0700);
        g_free(folder);
        ASSERT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                        nullptr));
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
    // The file sets all four keys with the service key empty; the environment overrides the
    // service address and sets the view key empty.
    writeConfig("[map-service]\nurl=https://maps.example.org\nkey=\n"
                "[map-view]\nkey=file-view-key\ntiles=https://tiles.example.org/{z}/{x}/{y}.png\n");
    g_setenv("VANTELO_MAP_SERVICE_URL", "http://127.0.0.1:8080", TRUE);
    g_setenv("VANTELO_MAPS_API_KEY", "", TRUE);

    const Settings loaded = Settings::load();
    EXPECT_EQ(loaded.value(settings::mapServiceAddress), "http://127.0.0.1:8080");
    EXPECT_FALSE(loaded.value(settings::mapServiceKey));  // empty in the file
    EXPECT_EQ(loaded.value(settings::mapViewKey), "file-view-key");  // empty in the environment
    EXPECT_EQ(loaded.value(settings::mapTiles), "https://tiles.example.org/{z}/{x}/{y}.png");

    // Once the variable is gone, the file's address shows through on the next load.
    g_unsetenv("VANTELO_MAP_SERVICE_URL");
    EXPECT_EQ(Settings::load().value(settings::mapServiceAddress), "https://maps.example.org");
}

TEST_F(SettingsTest, BrokenFileGivesNothingButTheEnvironment)
{
    writeConfig("[map-service]\nurl=https://maps.example.org\n\nthis is not a key file-secret\n[");
    g_setenv("VANTELO_MAP_SERVICE_KEY", "env-key", TRUE);
    ::testing::internal::CaptureStderr();
    const Settings loaded = Settings::load();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded.value(settings::mapServiceKey), "env-key");
    EXPECT_FALSE(loaded.value(settings::mapServiceAddress));
    // The message gives only the line number, never the line's text, so file contents do not reach
    // standard error.
    EXPECT_EQ(told, "Settings file " + Settings::configFilePath() +
                        " ignored: line 4 is not a [group], a key=value pair or a # comment\n");
}

// Settings::load on a worker, so that a load that blocks fails the test
// instead of hanging it: past the deadline a writer opens the named pipe,
// which releases a reader stuck in open().
Settings loadWithoutHanging()
{
    // The future from std::async would block in its destructor anyway; get below waits until the
    // load returns.
    auto loading = std::async(std::launch::async, [] { return Settings::load(); });
    if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "loading the settings blocked";
        // With O_NONBLOCK this open never blocks: with no reader waiting it simply fails and is
        // skipped.
        const int writer = open(Settings::configFilePath().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    return loading.get();
}

TEST_F(SettingsTest, UnfitFilesAreToldInOneLineAndLeaveTheEnvironment)
{
    const std::string path = Settings::configFilePath();
    const std::string good = "[map-service]\nurl=https://maps.example.org\n[map-view]\nkey=file-secret\n";
    std::string oversized = good;
    // Padding with '#' keeps the text a valid comment, so only its size, 1 MiB plus one byte, can
    // reject it.
    oversized.resize(1024 * 1024 + 1, '#');
    const struct {
        const char* name;
        std::function<void()> make;
        const char* told;  // after "Settings file PATH ignored: "
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "it is a named pipe, not a regular file"},
        {"directory", [&] { ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0); },
         "it is a directory, not a regular file"},
        {"link to a device", [&] { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); },
         "it is a device, not a regular file"},
        {"binary", [&] { writeConfig(good + std::string("\0\x01\x02\n", 4)); },
         "it is binary (a control byte on line 5)"},
        {"not UTF-8", [&] { writeConfig("[map-view]\nkey=file-secret\n[map-service]\nurl=caf\xE9\n"); },
         "it is not UTF-8 text (line 4)"},
        {"oversized", [&] { writeConfig(oversized); }, "it is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp removes the previous case's pipe, directory or link and clears the environment;
        // the folder is then remade for the next case.
        SetUp();
        g_mkdir_with_parents((testing::temporaryHome() + "/.config/vantelo").c_str(), 0700);
        c.make();
        // Set after SetUp, which would otherwise clear it.
        g_setenv("VANTELO_MAP_SERVICE_KEY", "env-key", TRUE);

        ::testing::internal::CaptureStderr();
        const Settings loaded = loadWithoutHanging();
        const std::string told = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(told, "Settings file " + path + " ignored: " + c.told + "\n");
        EXPECT_EQ(loaded.value(settings::mapServiceKey), "env-key");
        EXPECT_FALSE(loaded.value(settings::mapServiceAddress));
        EXPECT_FALSE(loaded.value(settings::mapViewKey));
    }
}

TEST_F(SettingsTest, UnreadableFileIsTold)
{
    // Root reads files regardless of permission bits, so the read could not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    writeConfig("[map-view]\nkey=file-secret\n");
    ASSERT_EQ(g_chmod(Settings::configFilePath().c_str(), 0), 0);
    ::testing::internal::CaptureStderr();
    const Settings loaded = Settings::load();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "Settings file " + Settings::configFilePath() +
                        " ignored: it cannot be read (Permission denied)\n");
    EXPECT_FALSE(loaded.value(settings::mapViewKey));
}

TEST_F(SettingsTest, FileOfExactlyTheLimitCountsAndMissingFileIsSilent)
{
    ::testing::internal::CaptureStderr();
    // With no file at all, nothing is printed.
    EXPECT_FALSE(Settings::load().value(settings::mapViewKey));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Padded to exactly 1 MiB: the limit itself is accepted, and only one byte more is refused.
    std::string text = "[map-view]\nkey=file-view-key\n";
    text.resize(1024 * 1024, '#');
    writeConfig(text);
    ::testing::internal::CaptureStderr();
    const Settings loaded = Settings::load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loaded.value(settings::mapViewKey), "file-view-key");
}

TEST(SettingsValues, ExplicitValuesTreatEmptyAsAbsent)
{
    // fromValues takes the environment's variable names and applies the same empty-as-absent rule.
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
    // A 5 by 7 picture saved as PNG, so the width and height read back show it was this file that
    // loaded.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 5, 7);
    gdk_pixbuf_fill(pixbuf, 0x336699FF);
    const std::string path = testing::temporaryHome() + "/picture.png";
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);

    const Image byPath = Image::named(path);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath.width(), 5);
    EXPECT_EQ(byPath.height(), 7);

    // An empty name, a bare name with no file and a missing path all give an empty image, which
    // tests false.
    EXPECT_FALSE(Image::named(""));
    EXPECT_FALSE(Image::named("no such picture.jpg"));
    EXPECT_FALSE(Image::named(testing::temporaryHome() + "/missing.png"));
    // A NUL would cut the path short at "picture.png".
    EXPECT_FALSE(Image::named(path + std::string("\0.other", 7)));
}

TEST_F(ImageTest, NamedAtASizeDecodesJustLargeEnoughToCoverIt)
{
    // The decoded size is the file scaled by the larger of the two ratios, capped at 1. For
    // 300x400, 96/300 = 0.32 beats 72/400 = 0.18, giving 96x128. For 800x200, 72/200 = 0.36 beats
    // 0.12, giving 288x72.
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
        // Every case overwrites the same file.
        const std::string path = testing::temporaryHome() + "/sized.png";
        ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
        g_object_unref(pixbuf);

        const Image image = Image::named(path, c.coverWidth, c.coverHeight);
        ASSERT_TRUE(image);
        EXPECT_EQ(image.width(), c.decodedWidth);
        EXPECT_EQ(image.height(), c.decodedHeight);
    }
    // A missing file and a folder also give an empty image at a size.
    EXPECT_FALSE(Image::named(testing::temporaryHome() + "/missing.png", 96, 72));
    EXPECT_FALSE(Image::named(testing::temporaryHome(), 96, 72));  // a folder
}

TEST_F(ImageTest, SharesPixelsAndRoundTripsThroughPng)
{
    const Image image = Image::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2));
    Image copy = image;
    // Copies and moves share the one pixbuf rather than duplicating its pixels.
    EXPECT_EQ(copy.pixbuf(), image.pixbuf());
    Image moved = std::move(copy);
    EXPECT_EQ(moved.pixbuf(), image.pixbuf());

    const auto png = image.pngData();
    ASSERT_TRUE(png);
    // Encoding to PNG and decoding back keeps the width of 3.
    const Image decoded = Image::fromBytes(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.width(), 3);
    // A default Image has no pixels: it gives no PNG and a fixed description.
    EXPECT_FALSE(Image().pngData());
    EXPECT_EQ(Image().description(), "<Image: none>");
}

TEST_F(ImageTest, UndecodableBytesGiveAnEmptyImage)
{
    // Past the loader's 1 KiB header buffer the write itself fails; below it
    // the close does.
    EXPECT_FALSE(Image::fromBytes(std::vector<std::uint8_t>(4096, 'x')));
    // The PNG signature alone, and then padded to 4096 bytes, reach the close failure and the
    // write failure in turn.
    std::vector<std::uint8_t> brokenPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_FALSE(Image::fromBytes(brokenPng));
    brokenPng.resize(4096, 0xEE);
    EXPECT_FALSE(Image::fromBytes(brokenPng));
    EXPECT_FALSE(Image::fromBytes({}));
}

TEST(GObjectHandle, SignalConnectionEndsWithItsOwnerAndOutlivesItsObject)
{
    int calls = 0;
    // The unary + turns the captureless lambda into a plain function pointer that G_CALLBACK can
    // cast.
    auto count = G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { ++*static_cast<int*>(data); });
    auto action = platform::GObjectHandle<GSimpleAction>::adopt(g_simple_action_new("a", nullptr));
    {
        // The connection lives only in this scope: the activation inside it counts and the one
        // after it does not, leaving calls at 1.
        platform::SignalConnection connection(action.get(), "activate", count, &calls);
        g_action_activate(G_ACTION(action.get()), nullptr);
    }
    g_action_activate(G_ACTION(action.get()), nullptr);
    EXPECT_EQ(calls, 1);

    // Assigned from a connection whose object is unreffed when the inner scope ends.
    platform::SignalConnection outlived;
    {
        auto handle = platform::GObjectHandle<GSimpleAction>::adopt(g_simple_action_new("b", nullptr));
        outlived = platform::SignalConnection(handle.get(), "activate", count, &calls);
    }
    // The object went first: nothing is left to disconnect, and nothing warns.
    outlived.disconnect();
    EXPECT_FALSE(outlived.connected());
}

TEST(ClockStyle, FollowsTheLocalesShortTimePattern)
{
    using platform::ClockStyle;
    struct Case {
        const char* locale;
        ClockStyle style;
    };
    // Only an unquoted h gives a 12-hour clock. The next two flags differ with the hour's width (H
    // or HH) and with the marker placed before the hour. The last two fields hold the locale's own
    // markers.
    const Case cases[] = {
        {"en_US", {true, false, false, "AM", "PM"}},   // h:mm a
        {"de_DE", {false, false, true, "AM", "PM"}},   // HH:mm
        {"en_GB", {false, false, true, "am", "pm"}},   // HH:mm
        {"ja_JP", {false, false, false, "\u5348\u524D", "\u5348\u5F8C"}},  // H:mm
        {"ko_KR", {true, true, false, "\uC624\uC804", "\uC624\uD6C4"}},    // a h:mm
        // The quoted 'h' is literal text, not an hour of the 12-hour clock.
        {"fr_CA", {false, false, true, "a.m.", "p.m."}},  // HH 'h' mm
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::clockStyleOfLocale(c.locale), c.style) << c.locale;

    // The user's locale, as the test environment sets it.
    EXPECT_TRUE(platform::clockStyleOfLocale("").twelveHour);
}

}  // namespace
}  // namespace vantelo
