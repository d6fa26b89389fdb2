#pragma once

#include "campus-map-service/CampusMapService.h"
#include "map/LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantelo::test {

// A web map service on 127.0.0.1 that answers with queued replies, in order,
// and records what each request asked for. Given the campus, it answers the
// requests that find no queued reply as the loopback campus map service does
// (geocoding of the sample addresses, the campus route, tiles).
class FakeMapService {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a Location header, for redirects
        std::chrono::milliseconds delay{0};  // before the reply is sent
    };

    FakeMapService() = default;

    explicit FakeMapService(campus::CampusMap campus, campus::ServiceOptions options = {})
        : campus_(std::make_unique<campus::CampusMapService>(std::move(campus), options))
    {
    }

    // The campus's reply delays are cut short first, so that the server can stop at once.
    ~FakeMapService()
    {
        if (campus_)
            campus_->stop();
    }

    FakeMapService(const FakeMapService&) = delete;
    FakeMapService& operator=(const FakeMapService&) = delete;

    std::string address() const { return server_.address(); }
    int port() const { return server_.port(); }

    void queue(Reply reply)
    {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    void queueJson(const std::string& body, std::chrono::milliseconds delay = {})
    {
        queue({200, body, {}, delay});
    }

    // Path and query of each request, as sent.
    std::vector<std::string> targets() const { return server_.targets(); }
    std::vector<std::string> userAgents() const { return server_.userAgents(); }
    // Requests received and not yet answered; the most there ever were at once.
    int inFlight() const
    {
        std::lock_guard lock(mutex_);
        return inFlight_;
    }
    int mostInFlight() const
    {
        std::lock_guard lock(mutex_);
        return mostInFlight_;
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response)
    {
        Reply reply;
        bool queued = false;
        {
            std::lock_guard lock(mutex_);
            mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
            if (!replies_.empty()) {
                reply = std::move(replies_.front());
                replies_.pop_front();
                queued = true;
            }
        }
        if (queued) {
            std::this_thread::sleep_for(reply.delay);
            response.status = reply.status;
            if (!reply.location.empty())
                response.set_header("Location", reply.location);
            if (!reply.body.empty())
                response.set_content(reply.body, "application/json");
        } else if (!campus_ || !campus_->answer(request, response)) {
            response.status = campus_ ? 404 : 500;
        }
        std::lock_guard lock(mutex_);
        --inFlight_;
    }

    std::unique_ptr<campus::CampusMapService> campus_;
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
    // Last: it stops, and no request reaches what is above, before any of that goes.
    vantelo::testing::LoopbackServer server_{".*", [this](const httplib::Request& request,
                                                          httplib::Response& response) { answer(request, response); }};
};

}  // namespace vantelo::test
