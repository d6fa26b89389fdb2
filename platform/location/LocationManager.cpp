#include "platform/location/LocationManager.h"

#include "platform/location/GeoClueLocationManager.h"

namespace vantelo::platform {

namespace {

LocationManagerFactory& factory()
{
    static LocationManagerFactory made;
    return made;
}

}  // namespace

void LocationManagerDelegate::didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
void LocationManagerDelegate::didUpdateLocations(LocationManager&, const std::vector<Location>&) {}

void LocationManager::tellAuthorizationStatus(AuthorizationStatus status)
{
    // Held for the call, so that the delegate cannot go while it answers.
    if (auto listener = delegate_.lock())
        listener->didChangeAuthorizationStatus(*this, status);
}

void LocationManager::tellLocations(const std::vector<Location>& locations)
{
    if (auto listener = delegate_.lock())
        listener->didUpdateLocations(*this, locations);
}

std::shared_ptr<LocationManager> makeLocationManager()
{
    if (factory())
        return factory()();
    return std::make_shared<GeoClueLocationManager>();
}

void setLocationManagerFactory(LocationManagerFactory made) { factory() = std::move(made); }

}  // namespace vantelo::platform
