#pragma once

#include "map/HttpFetch.h"
#include "platform/Coordinate.h"
#include "platform/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo {

// Client of the web map service's JSON geocoding and directions interfaces.
//
// Every request is built by its request operation, which hands it to a
// worker thread and returns. The worker fetches the URL and reads the reply;
// then a block on the main queue stores the results in the fields below and
// calls the completion handler once, in the same main-thread step. So the
// window keeps drawing and taking input while replies are awaited, and:
//   - requests reach the service one at a time, in posting order (one worker
//     serves every client);
//   - completion handlers run on the main thread, in posting order;
//   - a handler called with success finds its own request's results in the
//     fields, as nothing can run between their storing and the call.
// A failed request stores nothing: the fields keep the latest successful
// results. The fields are read and written on the main thread only; the
// worker never touches them.
//
// A posted request holds the client and its handler until the handler has
// run, and lets go of both on the main thread. An owner that lets go of the
// client while requests are pending (a map screen that is popped) does not
// stop them: the client lives on and every handler still runs, with what it
// holds. Requests are never cancelled; each ends within the fetch time-outs.
//
// The service address and key come from the settings
// (settings::mapServiceAddress, settings::mapServiceKey) when the client is
// created. The key is never printed or logged.
//
// Statuses handed to completion handlers:
//   "No valid address."            geocoding without an address (at once)
//   "Origin is nil"                directions without an origin (at once)
//   "Destination is nil."          directions without a destination (at once)
//   "MAP_SERVICE_NOT_CONFIGURED"   the service address or key is not set
//   "MAP_SERVICE_ADDRESS_REFUSED"  the address is not https, nor http to a
//                                  loopback host, or is no usable URL
//   "REQUEST_FAILED"               the fetch yielded no data: no connection,
//                                  a time-out, an error status with an empty
//                                  body, a body over the size limit
//   ""                             the reply is not JSON
//   "INVALID_REPLY"                the reply is JSON but not of the shape that
//                                  the request needs, including a "status"
//                                  that is missing or not text, and route
//                                  totals beyond 64 bits
//   the reply's own "status"       any status other than "OK", unchanged
//   "OK"                           success (the only status with true)
//
// The first three are reported before the request operation returns. The two
// settings failures go through the worker like a failed fetch, so callers see
// every service failure on the main queue after the request operation has
// returned, in posting order; the first of them logs one line naming the
// setting (never a value) on standard error.
class MapTasks : public std::enable_shared_from_this<MapTasks> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using CompletionHandler = std::function<void(const std::string& status, bool success)>;

    // A callback in the form that C-style and dynamic callers pass: a C
    // string status and a flag. Explicit, so that a lambda handed to
    // geocodeAddress always picks the CompletionHandler form.
    class StatusBlock {
    public:
        explicit StatusBlock(std::function<void(const char* status, bool success)> block)
            : block_(std::move(block))
        {
        }
        void invoke(const char* status, bool success) const
        {
            if (block_)
                block_(status, success);
        }

    private:
        std::function<void(const char*, bool)> block_;
    };

    static constexpr std::string_view statusOK = "OK";
    static constexpr std::string_view statusNoValidAddress = "No valid address.";
    static constexpr std::string_view statusOriginIsNil = "Origin is nil";
    static constexpr std::string_view statusDestinationIsNil = "Destination is nil.";
    static constexpr std::string_view statusNotConfigured = "MAP_SERVICE_NOT_CONFIGURED";
    static constexpr std::string_view statusAddressRefused = "MAP_SERVICE_ADDRESS_REFUSED";
    static constexpr std::string_view statusRequestFailed = "REQUEST_FAILED";
    static constexpr std::string_view statusUnparseableReply = "";
    static constexpr std::string_view statusInvalidReply = "INVALID_REPLY";

    // Posted requests keep the client alive until they have run, so it is
    // always owned by a shared_ptr.
    static std::shared_ptr<MapTasks> create(platform::Settings settings = platform::Settings::load(),
                                            FetchOptions fetchOptions = {});
    MapTasks(Passkey, const platform::Settings& settings, FetchOptions fetchOptions);

    MapTasks(const MapTasks&) = delete;
    MapTasks& operator=(const MapTasks&) = delete;

    // The configured address followed by "/maps/api/geocode/json?"; empty
    // when the address is missing or refused.
    const std::string& baseURLGeocode() const { return baseURLGeocode_; }
    std::optional<nlohmann::json> lookupAddressResults;
    std::optional<std::string> fetchedFormattedAddress;
    std::optional<double> fetchedAddressLongitude;
    std::optional<double> fetchedAddressLatitude;

    // As baseURLGeocode, with "/maps/api/directions/json?".
    const std::string& baseURLDirections() const { return baseURLDirections_; }
    std::optional<nlohmann::json> selectedRoute;
    std::optional<nlohmann::json> overviewPolyline;  // its "points" is the encoded path
    std::optional<platform::Coordinate> originCoordinate;
    std::optional<platform::Coordinate> destinationCoordinate;
    std::optional<std::string> originAddress;
    std::optional<std::string> destinationAddress;
    std::uint64_t totalDistanceInMeters = 0;
    std::optional<std::string> totalDistance;
    std::uint64_t totalDurationInSeconds = 0;
    std::optional<std::string> totalDuration;

    // Posts a geocoding request for the address. Without an address the
    // handler is called with ("No valid address.", false) before this
    // returns and nothing is posted. An empty address is sent as it is.
    void geocodeAddress(std::optional<std::string> address, CompletionHandler completionHandler);
    // The same for C-style callers: a null address is an absent one.
    void geocodeAddress(const char* address, StatusBlock block);

    // Posts a request for the route from origin to destination. A missing
    // origin, then a missing destination, is reported at once. Waypoints and
    // travel mode are accepted for callers' sake and not sent.
    void requestDirections(std::optional<platform::Coordinate> origin,
                           std::optional<platform::Coordinate> destination,
                           std::optional<std::vector<std::string>> waypoints,
                           const void* travelMode,
                           CompletionHandler completionHandler);

    // Recomputes the four totals from the legs of selectedRoute. Without a
    // stored route, or one whose legs lack whole-number distance and duration
    // values, the totals go back to 0 and absent.
    void calculateTotalDistanceAndDuration();

    // The whole reply handling of a request, in one step on the calling
    // thread: body is the fetched reply, absent when the fetch yielded no
    // data. Calls the handler exactly once, and stores results only when it
    // calls it with true. (A posted request reads the reply on the worker and
    // does the storing and the call on the main thread.)
    void handleGeocodingReply(const std::optional<std::string>& body,
                              const CompletionHandler& completionHandler);
    void handleDirectionsReply(const std::optional<std::string>& body,
                               const CompletionHandler& completionHandler);

private:
    enum class RequestKind { geocoding, directions };

    // Posts the report of the settings failure, when there is one.
    bool refuseWhenNotConfigured(CompletionHandler& completionHandler);
    void post(std::string url, RequestKind kind, CompletionHandler completionHandler);

    std::string baseURLGeocode_;
    std::string baseURLDirections_;
    std::string key_;
    FetchOptions fetchOptions_;
    // Set when requests cannot be made: the status to report and the log line.
    std::string configurationStatus_;
    std::string configurationProblem_;
    bool configurationProblemLogged_ = false;
};

}  // namespace vantelo
