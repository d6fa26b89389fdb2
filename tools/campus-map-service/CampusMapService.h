#pragma once

// The loopback campus map service's answers, for the program and for the
// tests' fake service alike:
//   GET /maps/api/geocode/json?address=A&key=K     A one of the campus's
//       addresses (letter case and surrounding spaces aside): its point;
//       any other address: "ZERO_RESULTS"
//   GET /maps/api/directions/json?origin=..&destination=..&key=K
//       the campus route's ends (to the six decimals the app sends): the
//       route; other ends: "ZERO_RESULTS"
//   GET /tiles/{z}/{x}/{y}.png                      a generated tile
// A request without a key is answered "REQUEST_DENIED", one that cannot be
// read "INVALID_REQUEST", as the real service does.

#include "campus-map-service/CampusMap.h"
#include "campus-map-service/Tiles.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantelo::campus {

struct ServiceOptions {
    // Added before every geocoding and directions reply (not tiles), to
    // play a slow service.
    std::chrono::milliseconds replyDelay{0};
};

class CampusMapService {
public:
    explicit CampusMapService(CampusMap campus, ServiceOptions options = {});
    CampusMapService(const CampusMapService&) = delete;
    CampusMapService& operator=(const CampusMapService&) = delete;

    // Answers a request for one of the paths above; false, with the response
    // untouched, for any other path. Safe from the server's threads.
    bool answer(const httplib::Request& request, httplib::Response& response);
    // Serves every GET of the server with answer, and 404 for other paths.
    void serveOn(httplib::Server& server);
    // Cuts short the reply delays under way and to come, so that a server
    // can stop at once.
    void stop();

    const CampusMap& campus() const { return campus_; }

private:
    void answerGeocoding(const std::string& query, httplib::Response& response);
    void answerDirections(const std::string& query, httplib::Response& response);
    void waitReplyDelay();

    CampusMap campus_;
    ServiceOptions options_;
    TileCache tiles_;
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

}  // namespace vantelo::campus
