#pragma once

// Map tiles from 127.0.0.1: a plain generated PNG for every tile, and a
// record of what each request asked for.

#include "map/LoopbackServer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <vector>

namespace vantelo::testing {

class LoopbackTileServer {
public:
    // The tile template, with anything after the tile's path (a query) appended.
    std::string urlTemplate(const std::string& query = "") const
    {
        return server_.address() + "/tiles/{z}/{x}/{y}.png" + query;
    }
    std::vector<std::string> targets() const { return server_.targets(); }
    std::vector<std::string> userAgents() const { return server_.userAgents(); }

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

    const std::string tile_ = generatedTile();
    LoopbackServer server_{R"(/tiles/.*)", [this](const httplib::Request&, httplib::Response& response) {
                               response.set_content(tile_, "image/png");
                           }};
};

}  // namespace vantelo::testing
