#pragma once

#include "platform/Coordinate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vantelo::platform {

// Whether the app may use the user's location, with the platform's numbers.
// The map works on without location for every value but 4.
enum class AuthorizationStatus : std::int32_t {
    // Nobody has answered yet, or the answer did not come in time.
    notDetermined = 0,
    // Location is not available to the app on this machine: no location
    // service, no system bus, or the service failed.
    restricted = 1,
    // The user or the system's policy refused.
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

// One reported position of the user.
struct Location {
    Coordinate coordinate;
    friend bool operator==(const Location&, const Location&) = default;
};

class LocationManager;

// Told of the answer to a permission request and of new positions, always on
// the main thread and never from inside a call to the manager.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status)
    {
        (void)manager;
        (void)status;
    }
    // The oldest position first. The machine's service never reports an
    // empty list, but a delegate copes with one.
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations)
    {
        (void)manager;
        (void)locations;
    }
};

// The user's location. Nothing blocks: answers come later through the
// delegate. A manager asks for permission at most once; calls made after
// it has gone are impossible, and answers still pending when it goes are
// dropped.
class LocationManager {
public:
    LocationManager() = default;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;
    virtual ~LocationManager() = default;

    // The delegate is held weakly: a delegate that has gone is not called.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

    // Asks for permission while the app is in use; the delegate hears the
    // answer once. Later calls do nothing.
    virtual void requestWhenInUseAuthorization() = 0;
    // Positions go to the delegate from now on, as they come, once permission
    // is given.
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

    virtual AuthorizationStatus authorizationStatus() const = 0;

protected:
    // Each holds the delegate for the call, so that it cannot go while it
    // answers. Defined here, as the delegate's defaults are, so that the
    // services module's managers take nothing of this front with them.
    void tellAuthorizationStatus(AuthorizationStatus status)
    {
        if (auto listener = delegate_.lock())
            listener->didChangeAuthorizationStatus(*this, status);
    }
    void tellLocations(const std::vector<Location>& locations)
    {
        if (auto listener = delegate_.lock())
            listener->didUpdateLocations(*this, locations);
    }

private:
    std::weak_ptr<LocationManagerDelegate> delegate_;
};

// A new manager over the machine's location service (GeoClue, from the
// services module, which the first call may load), or whatever the factory
// set for tests makes. Without the services module, a manager that answers
// its request with restricted, as on a machine without a location service.
std::shared_ptr<LocationManager> makeLocationManager();

using LocationManagerFactory = std::function<std::shared_ptr<LocationManager>()>;
// Replaces the maker of new managers (tests); an empty factory restores the
// machine's.
void setLocationManagerFactory(LocationManagerFactory factory);

}  // namespace vantelo::platform
