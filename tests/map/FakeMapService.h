#pragma once

#include "campus-map-service/CampusMapService.h"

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

    FakeMapService() { start(); }

    explicit FakeMapService(campus::CampusMap campus, campus::ServiceOptions options = {})
        : campus_(std::make_unique<campus::CampusMapService>(std::move(campus), options))
    {
        start();
    }

    ~FakeMapService()
    {
        if (campus_)
            campus_->stop();
        server_.stop();
        thread_.join();
    }

    FakeMapService(const FakeMapService&) = delete;
    FakeMapService& operator=(const FakeMapService&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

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
    std::vector<std::string> targets() const
    {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<std::string> userAgents() const
    {
        std::lock_guard lock(mutex_);
        return userAgents_;
    }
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
    void start()
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply;
            bool queued = false;
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
                userAgents_.push_back(request.get_header_value("User-Agent"));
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
        });
        // One request per connection: a kept-alive connection (the map's
        // tiles) would hold the server's end for seconds after the test.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }

    std::unique_ptr<campus::CampusMapService> campus_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    std::vector<std::string> targets_;
    std::vector<std::string> userAgents_;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
};

}  // namespace vantelo::test
