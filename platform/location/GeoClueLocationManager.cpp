/*
 * Connects to GeoClue asynchronously, turns the outcome into an authorization status and, while
 * updating, delivers each location change plus one prompt first fix. connectToGeoClue starts the
 * client with a cancellable and a timeout; whichever of onClientReady and timedOut comes first
 * wins, since each cancels the other. The cancellable is shared with a heap-held PendingCall, so a
 * late answer is dropped without touching the manager. Stopping drops the client and its signal
 * but keeps a granted status, so a later start reconnects.
 */
#include "platform/location/GeoClueLocationManager.h"

#include "platform/Log.h"

#include <geoclue.h>

#include <memory>

namespace vantelo::platform {

// What a GeoClue call's callback gets: its own reference to the call's
// cancellable, so that it can tell, without touching the manager, that the
// manager stopped waiting (or went away) and the answer is to be dropped.
struct GeoClueLocationManager::PendingCall {
    GObjectHandle<GCancellable> cancellable;
    GeoClueLocationManager* manager;
};

namespace {

AuthorizationStatus statusForError(const GError* error)
{
    // Access refused by D-Bus or by the I/O layer counts as denied; any other failure, including a
    // null error, counts as restricted.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
        return AuthorizationStatus::denied;
    return AuthorizationStatus::restricted;
}

}  // namespace

GeoClueLocationManager::GeoClueLocationManager() : GeoClueLocationManager(Options{}) {}

GeoClueLocationManager::GeoClueLocationManager(Options options) : options_(std::move(options)) {}

GeoClueLocationManager::~GeoClueLocationManager() { cancelPendingCall(); }

void GeoClueLocationManager::requestWhenInUseAuthorization()
{
    // Only the first request connects; later calls change nothing, even after a failure.
    if (requested_)
        return;
    requested_ = true;
    connectToGeoClue();
}

void GeoClueLocationManager::startUpdatingLocation()
{
    updating_ = true;
    // With a client held, only watching and a first delivery are needed; while a connection is
    // still in flight, clientReady starts watching once it sees updating_.
    if (simple_) {
        watchLocation();
        deliverCurrentLocationSoon();
    } else if (status_ == AuthorizationStatus::authorizedWhenInUse && !cancellable_) {
        // Permission stands, but the client was let go at the last stop.
        connectToGeoClue();
    }
}

void GeoClueLocationManager::stopUpdatingLocation()
{
    updating_ = false;
    firstDelivery_.cancel();
    locationChanged_.disconnect();
    // Letting go of the client stops GeoClue's sources for us.
    simple_.reset();
    // While permission is still being asked, the pending answer must still arrive to set the
    // status, so only a granted manager cancels its call.
    if (status_ == AuthorizationStatus::authorizedWhenInUse)
        cancelPendingCall();
}

void GeoClueLocationManager::connectToGeoClue()
{
    // Cancelling any earlier call keeps at most one in flight; that call's callback then sees its
    // cancellable cancelled and drops its answer.
    cancelPendingCall();
    cancellable_ = GObjectHandle<GCancellable>::adopt(g_cancellable_new());
    // Freed by onClientReady, which GIO calls once even when the call is cancelled.
    auto* call = new PendingCall{cancellable_, this};
    gclue_simple_new(options_.desktopId.c_str(), GCLUE_ACCURACY_LEVEL_EXACT, cancellable_.get(),
                     &GeoClueLocationManager::onClientReady, call);
    timeout_ = SourceHandle::timeout(static_cast<unsigned>(options_.answerTimeout.count()), [this] { timedOut(); });
}

void GeoClueLocationManager::onClientReady(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    // The call is finished even when it was cancelled, so its result and any error are still
    // consumed.
    auto simple = GObjectHandle<GClueSimple>::adopt(gclue_simple_new_finish(result, &error));
    if (g_cancellable_is_cancelled(call->cancellable.get())) {
        // Whoever cancelled has dealt with the outcome; the manager may be gone.
        g_clear_error(&error);
        return;
    }
    call->manager->clientReady(std::move(simple), error);
    g_clear_error(&error);
}

void GeoClueLocationManager::clientReady(GObjectHandle<GClueSimple> simple, GError* error)
{
    timeout_.cancel();
    cancellable_.reset();
    // The status is told only when it changes: a reconnect that is granted again stays silent.
    const AuthorizationStatus previous = status_;
    if (simple) {
        simple_ = std::move(simple);
        status_ = AuthorizationStatus::authorizedWhenInUse;
        if (updating_) {
            watchLocation();
            deliverCurrentLocationSoon();
        }
    } else {
        status_ = statusForError(error);
        // The error may be null, which is why a fallback text is logged.
        logLine(std::string("Location unavailable: ") + (error ? error->message : "no answer from GeoClue"));
    }
    if (status_ != previous)
        tellAuthorizationStatus(status_);
}

void GeoClueLocationManager::timedOut()
{
    cancelPendingCall();
    logLine("Location unavailable: GeoClue did not answer in time");
    // Permission granted before stays granted; a first request ends unanswered.
    if (status_ != AuthorizationStatus::authorizedWhenInUse)
        tellAuthorizationStatus(status_);
}

void GeoClueLocationManager::cancelPendingCall()
{
    timeout_.cancel();
    if (cancellable_) {
        g_cancellable_cancel(cancellable_.get());
        cancellable_.reset();
    }
}

void GeoClueLocationManager::watchLocation()
{
    // Connecting only once means that a second start does not double each notification.
    if (!locationChanged_.connected())
        locationChanged_ = SignalConnection(simple_.get(), "notify::location",
                                            G_CALLBACK(&GeoClueLocationManager::onLocationChanged), this);
}

void GeoClueLocationManager::onLocationChanged(GObject*, GParamSpec*, gpointer data)
{
    auto* manager = static_cast<GeoClueLocationManager*>(data);
    // A real change makes the pending first delivery redundant.
    manager->firstDelivery_.cancel();
    if (auto locations = manager->currentLocation(); !locations.empty())
        manager->tellLocations(locations);
}

void GeoClueLocationManager::deliverCurrentLocationSoon()
{
    // Deferred to an idle so the fix goes out after the start returns; as a member handle it is
    // removed with the manager.
    firstDelivery_ = SourceHandle::idle([this] {
        if (auto locations = currentLocation(); !locations.empty())
            tellLocations(locations);
    });
}

std::vector<Location> GeoClueLocationManager::currentLocation() const
{
    if (!simple_)
        return {};
    GClueLocation* location = gclue_simple_get_location(simple_.get());
    // The client may have no fix yet; an empty list means nothing is told.
    if (!location)
        return {};
    return {Location{{gclue_location_get_latitude(location), gclue_location_get_longitude(location)}}};
}

}  // namespace vantelo::platform
