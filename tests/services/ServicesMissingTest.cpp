// A program without its services module (this test is not beside the app,
// and links no implementations): every front answers as if its service were
// missing, nothing waits or crashes, and one log line says why.

#include "core/MainContext.h"
#include "map/HttpFetch.h"
#include "platform/location/LocationManager.h"
#include "platform/media/Camera.h"
#include "platform/services/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <functional>
#include <sstream>

namespace vantelo::testing {
namespace {

using platform::AuthorizationStatus;
using ::testing::HasSubstr;


struct RecordingDelegate : platform::LocationManagerDelegate {
    std::vector<AuthorizationStatus> statuses;
    void didChangeAuthorizationStatus(platform::LocationManager&, AuthorizationStatus status) override
    {
        statuses.push_back(status);
    }
};

TEST(ServicesMissing, EachFrontAnswersAsWithoutItsServiceAndOneLineSaysWhy)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::servicesState(), platform::ServicesState::notLoaded);
    EXPECT_EQ(platform::knownVideoCaptureDevice(), std::nullopt);

    // The network: as with no connection.
    EXPECT_EQ(fetchSynchronously("http://127.0.0.1:9/", {}), std::nullopt);
    EXPECT_EQ(platform::services(), nullptr);
    EXPECT_EQ(platform::servicesState(), platform::ServicesState::unavailable);

    // The location: restricted, told once, later, from the main loop.
    auto manager = platform::makeLocationManager();
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->setDelegate(delegate);
    manager->requestWhenInUseAuthorization();
    manager->requestWhenInUseAuthorization();
    EXPECT_TRUE(delegate->statuses.empty());
    ASSERT_TRUE(iterateUntil([&] { return !delegate->statuses.empty(); }, std::chrono::seconds(5)));
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(delegate->statuses, std::vector<AuthorizationStatus>{AuthorizationStatus::restricted});
    EXPECT_EQ(manager->authorizationStatus(), AuthorizationStatus::restricted);

    // The camera: no device, and a capture fails as with a missing one.
    platform::watchVideoCaptureDevices();
    EXPECT_EQ(platform::knownVideoCaptureDevice(), false);
    std::vector<std::string> problems;
    platform::CameraCapture capture({}, [](const platform::Image&) {},
                                    [&](const std::string& problem) { problems.push_back(problem); });
    capture.start();
    EXPECT_TRUE(problems.empty());
    ASSERT_TRUE(iterateUntil([&] { return !problems.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(problems, std::vector<std::string>{"the camera is not available"});
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(capture.latestFrame());

    // One line for the module, naming it; none for each later question.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    std::istringstream lines(logged);
    int aboutTheModule = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("vantelo-services.so") != std::string::npos) {
            ++aboutTheModule;
            EXPECT_THAT(line, HasSubstr("Maps, location, the camera and network requests are unavailable"));
        }
    EXPECT_EQ(aboutTheModule, 1) << logged;
}

}  // namespace
}  // namespace vantelo::testing
