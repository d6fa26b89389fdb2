#pragma once

// A location service that the test plays: it records what the app asks of
// it and answers when the test says so, on the main thread like the real one.

#include "platform/location/LocationManager.h"

#include <memory>
#include <vector>

namespace vantelo::testing {

class FakeLocationManager : public platform::LocationManager {
public:
    void requestWhenInUseAuthorization() override { ++authorizationRequests; }
    void startUpdatingLocation() override
    {
        ++starts;
        updating = true;
    }
    void stopUpdatingLocation() override
    {
        ++stops;
        updating = false;
    }
    platform::AuthorizationStatus authorizationStatus() const override { return status; }

    // The user's (or the system's) answer to the permission request.
    void answerAuthorization(platform::AuthorizationStatus answer)
    {
        status = answer;
        tellAuthorizationStatus(answer);
    }
    // New positions: delivered only while updates are on, as the service does.
    bool reportLocations(const std::vector<platform::Location>& locations)
    {
        if (!updating)
            return false;
        tellLocations(locations);
        return true;
    }

    int authorizationRequests = 0;
    int starts = 0;
    int stops = 0;
    bool updating = false;
    platform::AuthorizationStatus status = platform::AuthorizationStatus::notDetermined;
};

// While it lives, every new location manager is a fake that it keeps track
// of (without keeping it alive).
class FakeLocationService {
public:
    FakeLocationService()
    {
        platform::setLocationManagerFactory([this] {
            auto manager = std::make_shared<FakeLocationManager>();
            made_.push_back(manager);
            return manager;
        });
    }
    ~FakeLocationService() { platform::setLocationManagerFactory({}); }
    FakeLocationService(const FakeLocationService&) = delete;
    FakeLocationService& operator=(const FakeLocationService&) = delete;

    std::size_t count() const { return made_.size(); }
    // The i-th manager made, while somebody still holds it.
    std::shared_ptr<FakeLocationManager> manager(std::size_t index) const
    {
        return index < made_.size() ? made_[index].lock() : nullptr;
    }

private:
    std::vector<std::weak_ptr<FakeLocationManager>> made_;
};

}  // namespace vantelo::testing
