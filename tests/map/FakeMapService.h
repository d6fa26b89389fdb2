#pragma once

#include <httplib.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantelo::test {

// A web map service on 127.0.0.1 that answers with queued replies, in order,
// and records what each request asked for.
class FakeMapService {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a Location header, for redirects
    };

    FakeMapService()
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            userAgents_.push_back(request.get_header_value("User-Agent"));
            Reply reply;
            if (!replies_.empty()) {
                reply = std::move(replies_.front());
                replies_.pop_front();
            } else {
                reply.status = 500;
            }
            response.status = reply.status;
            if (!reply.location.empty())
                response.set_header("Location", reply.location);
            if (!reply.body.empty())
                response.set_content(reply.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }

    ~FakeMapService()
    {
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
    void queueJson(const std::string& body) { queue({200, body, {}}); }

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

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    std::vector<std::string> targets_;
    std::vector<std::string> userAgents_;
};

}  // namespace vantelo::test
