/*
 * Decides where new location managers come from. A factory set by tests wins, then the services
 * module, and otherwise a manager whose only answer is restricted.
 */
#include "platform/location/LocationManager.h"

#include "platform/SourceHandle.h"
#include "platform/services/Services.h"

namespace vantelo::platform {

namespace {

LocationManagerFactory& factory()
{
    // A function-local static, so the factory exists on first use whatever order static objects
    // are made in.
    static LocationManagerFactory made;
    return made;
}

// No location service to ask: the one answer is restricted, from the main
// loop as any answer comes.
class UnavailableLocationManager : public LocationManager {
public:
    void requestWhenInUseAuthorization() override
    {
        if (requested_)
            return;
        requested_ = true;
        // The answer comes later from the main loop, never from inside this call, as the delegate
        // expects.
        answer_ = SourceHandle::idle([this] {
            status_ = AuthorizationStatus::restricted;
            tellAuthorizationStatus(status_);
        });
    }
    void startUpdatingLocation() override {}
    void stopUpdatingLocation() override {}
    AuthorizationStatus authorizationStatus() const override { return status_; }

private:
    bool requested_ = false;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    SourceHandle answer_;
};

}  // namespace

std::shared_ptr<LocationManager> makeLocationManager()
{
    // An empty std::function tests false, so an empty factory falls through to the services
    // module.
    if (factory())
        return factory()();
    if (Services* services = platform::services())
        return services->makeLocationManager();
    return std::make_shared<UnavailableLocationManager>();
}

void setLocationManagerFactory(LocationManagerFactory made) { factory() = std::move(made); }

}  // namespace vantelo::platform
