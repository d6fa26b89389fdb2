#pragma once

// Map tiles from 127.0.0.1: a plain generated PNG for every tile, and a
// record of what each request asked for.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantelo::testing {

class LoopbackTileServer {
public:
    LoopbackTileServer()
    {
        tile_ = generatedTile();
        server_.Get(R"(/tiles/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
                userAgents_.push_back(request.get_header_value("User-Agent"));
            }
            response.set_content(tile_, "image/png");
        });
        // One request per connection: a kept-alive connection would hold the
        // server's end for seconds after the test.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LoopbackTileServer()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackTileServer(const LoopbackTileServer&) = delete;
    LoopbackTileServer& operator=(const LoopbackTileServer&) = delete;

    // The tile template, with anything after the tile's path (a query) appended.
    std::string urlTemplate(const std::string& query = "") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/tiles/{z}/{x}/{y}.png" + query;
    }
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
    static std::string generatedTile()
    {
        GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 256, 256);
        gdk_pixbuf_fill(pixels, 0xdde8d0ff);
        gchar* buffer = nullptr;
        gsize size = 0;
        gdk_pixbuf_save_to_buffer(pixels, &buffer, &size, "png", nullptr, nullptr);
        std::string png(buffer, size);
        g_free(buffer);
        g_object_unref(pixels);
        return png;
    }

    httplib::Server server_;
    std::string tile_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::string> userAgents_;
};

}  // namespace vantelo::testing
