#pragma once

// An HTTP server of a test's own on 127.0.0.1, in a thread of its own, that
// records what each request asked for.

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantelo::testing {

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Answers the GET requests whose path matches `pattern` with `handler`
    // (from the server's threads), once it has recorded them; listens when
    // constructed.
    LoopbackServer(const std::string& pattern, Handler handler)
    {
        server_.Get(pattern, [this, handler = std::move(handler)](const httplib::Request& request,
                                                                  httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
                userAgents_.push_back(request.get_header_value("User-Agent"));
            }
            handler(request, response);
        });
        // One request per connection: a kept-alive connection (the map's
        // tiles) would hold the server's end for seconds after the test.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LoopbackServer()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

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
    std::vector<std::string> targets_;
    std::vector<std::string> userAgents_;
};

}  // namespace vantelo::testing
