/*
 * Tests the app delegate's launch. With a registration callback, launching registers the settings'
 * map-view key exactly once, with or without launch options. With no key, a stderr line appears
 * only when the tile address template contains {key}. Using the main storyboard, a second
 * activation registers nothing, and the event store is left as it was after launch. Closing the
 * window clears both the application's and the delegate's window pointer.
 */
#include "platform/ScreenTesting.h"

#include "app/AppDelegate.h"
#include "events/model/EventStore.h"
#include "events/screens/MainStoryboard.h"
#include "platform/ui/MapKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace vantelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// 39 characters, like the keys of the map kit; never to be seen in any output.
const std::string testKey = "Vq7-Zr2_Lm9xTe4Bw8Kp1Hs6Nd3Jf5Gc0Ya2Ru";

// Settings that hold only the map-view key, under its environment name, with testKey as the value.
platform::Settings settingsWithKey()
{
    return platform::Settings::fromValues({{platform::settings::mapViewKey.environmentName, testKey}});
}

TEST(AppDelegateTest, LaunchingWithOrWithoutOptionsRegistersTheKeyOnce)
{
    // An absent launch options and one with a "--verbose" argument are both run. Each pass builds
    // a fresh delegate and vector, so the counts of the two passes don't add up.
    for (const std::optional<ui::LaunchOptions>& options :
         {std::optional<ui::LaunchOptions>{}, std::optional<ui::LaunchOptions>{ui::LaunchOptions{{"--verbose"}}}}) {
        std::vector<std::string> registered;
        // This callback takes the place of the map kit registration: it records each key it is
        // handed and reports success.
        AppDelegate delegate(settingsWithKey(), [&](const std::string& key) {
            registered.push_back(key);
            return true;
        });
        auto application = ui::Application("org.vantelo.Vantelo.Test", delegate, ui::Storyboard::create(),
                                           ui::Application::Instance::NonUnique);
        EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(application, options));
        EXPECT_EQ(registered, std::vector<std::string>{testKey});
    }
}

// A missing key is worth its line only when the tile address asks for it:
// the default tiles need none.
TEST(AppDelegateTest, MissingKeyIsNamedOnceWhenTheTilesAskForItAndLaunchGoesOn)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        int lines;
    };
    // In each case, lines is the number of newline characters written to stderr. It is 0 for
    // default tiles or an address without {key}, and 1 when the address asks for a key that is not
    // set.
    const std::string tiles = platform::settings::mapTiles.environmentName;
    const Case cases[] = {
        {"default tiles", {}, 0},
        {"tiles without {key}", {{tiles, "https://tiles.example.org/{z}/{x}/{y}.png"}}, 0},
        {"tiles with {key}", {{tiles, "https://tiles.example.org/{z}/{x}/{y}.png?key={key}"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int registrations = 0;
        // No case sets a key, so the callback must not run and registrations stays 0.
        AppDelegate delegate(platform::Settings::fromValues(c.settings), [&](const std::string&) {
            ++registrations;
            return true;
        });
        ui::Application application("org.vantelo.Vantelo.Test", delegate, ui::Storyboard::create(),
                                    ui::Application::Instance::NonUnique);

        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(application, std::nullopt));
        const std::string errors = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(registrations, 0);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.lines);
        if (c.lines) {
            // The one line must name both the environment variable and the setting's section.
            EXPECT_THAT(errors, HasSubstr("VANTELO_MAPS_API_KEY"));
            EXPECT_THAT(errors, HasSubstr("[map-view]"));
        }
    }
}

TEST(AppDelegateTest, SecondActivationRegistersNothingAgainAndKeepsTheStore)
{
    // The map kit keeps its key as shared state across tests, so it is reset before the delegate
    // can register anything.
    ui::MapKit::reset();
    AppDelegate delegate(settingsWithKey());
    ui::Application application("org.vantelo.Vantelo.Test", delegate, makeMainStoryboard(),
                                ui::Application::Instance::NonUnique);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(application.registerApplication());
    application.activate();
    settle();
    // This snapshot is taken after the first launch. The second activation must leave the same
    // eight events, compared by reference.
    const std::vector<EventRef> storeAfterLaunch = eventList();
    // After this second reset, a key could only come from the second activation, and apiKey()
    // being nullopt shows there was none.
    ui::MapKit::reset();
    application.activate();
    settle();
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ui::MapKit::apiKey(), std::nullopt);
    EXPECT_EQ(delegate.window, application.window());
    ASSERT_NE(application.rootNavigationController(), nullptr);
    EXPECT_EQ(application.rootNavigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(eventList().size(), 8u);
    EXPECT_EQ(eventList(), storeAfterLaunch);
    // Both streams were captured over both activations, so the key text must appear in neither.
    EXPECT_THAT(output, Not(HasSubstr(testKey)));
    EXPECT_THAT(errors, Not(HasSubstr(testKey)));
}

TEST(AppDelegateTest, LaunchRegistersTheKeyWithTheMapKitAndSurvivesTheWindow)
{
    ui::MapKit::reset();
    AppDelegate delegate(settingsWithKey());
    ui::Application application("org.vantelo.Vantelo.Test", delegate, makeMainStoryboard(),
                                ui::Application::Instance::NonUnique);
    ASSERT_TRUE(application.registerApplication());
    application.activate();
    settle();
    EXPECT_EQ(ui::MapKit::apiKey(), testKey);

    // The user closes the window; the application outlives it.
    gtk_window_destroy(application.window()->gobj());
    settle();
    EXPECT_EQ(application.window(), nullptr);
    EXPECT_EQ(delegate.window, nullptr);
}

}  // namespace
}  // namespace vantelo::testing
