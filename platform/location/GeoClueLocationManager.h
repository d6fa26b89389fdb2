#pragma once

#include "platform/GObjectHandle.h"
#include "platform/SourceHandle.h"
#include "platform/location/LocationManager.h"

#include <gio/gio.h>

#include <chrono>
#include <string>

typedef struct _GClueSimple GClueSimple;

namespace vantelo::platform {

// The user's location through GeoClue, over the system bus. GeoClue answers
// a client only with its first fix or an error, and a daemon without an
// agent may not answer for a long time, so every call carries a cancellable
// that our own time-out, stopUpdatingLocation and the manager's end cancel.
//
// Answers, told to the delegate once per request:
//   a client with a fix                     -> authorizedWhenInUse (4)
//   access denied (by the user or policy)   -> denied (2)
//   no system bus, no GeoClue, other errors -> restricted (1)
//   no answer within the time-out           -> notDetermined (0)
// Failures and the time-out also go to the log. Nothing is asked again.
class GeoClueLocationManager : public LocationManager {
public:
    struct Options {
        // How long to wait for GeoClue's first answer.
        std::chrono::milliseconds answerTimeout{15'000};
        // The app as GeoClue and its agent know it.
        std::string desktopId = VANTELO_APP_ID;
    };

    GeoClueLocationManager();
    explicit GeoClueLocationManager(Options options);
    ~GeoClueLocationManager() override;

    void requestWhenInUseAuthorization() override;
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    AuthorizationStatus authorizationStatus() const override { return status_; }

    // Whether a call to GeoClue is waiting for its answer.
    bool isWaitingForGeoClue() const { return static_cast<bool>(cancellable_); }

private:
    struct PendingCall;
    static void onClientReady(GObject* source, GAsyncResult* result, gpointer data);
    static void onLocationChanged(GObject* simple, GParamSpec* property, gpointer data);

    void connectToGeoClue();
    void clientReady(GObjectHandle<GClueSimple> simple, GError* error);
    void timedOut();
    void cancelPendingCall();
    void watchLocation();
    // The position GeoClue already has, told from the main loop rather than
    // from inside a call to the manager.
    void deliverCurrentLocationSoon();
    std::vector<Location> currentLocation() const;

    Options options_;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    bool requested_ = false;
    bool updating_ = false;
    GObjectHandle<GCancellable> cancellable_;
    SourceHandle timeout_;
    SourceHandle firstDelivery_;
    GObjectHandle<GClueSimple> simple_;
    SignalConnection locationChanged_;
};

}  // namespace vantelo::platform
