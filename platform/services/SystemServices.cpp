/*
 * Implements Services by forwarding each call to a library backend: libcurl for fetches, GeoClue
 * for location and GStreamer for the device watch and camera pipelines. One instance is created on
 * first use and handed out by systemServices for the module entry and the linked-services library
 * alike.
 */
#include "map/CurlFetch.h"
#include "platform/location/GeoClueLocationManager.h"
#include "platform/media/GStreamerCamera.h"
#include "platform/services/Implementations.h"
#include "platform/services/Services.h"

namespace vantelo::platform {

namespace {

class SystemServices : public Services {
public:
    std::optional<std::string> fetch(const std::string& url, const FetchOptions& options) override
    {
        return curlFetch(url, options);
    }

    std::shared_ptr<LocationManager> makeLocationManager() override
    {
        // Each call makes a new manager; callers share ownership of it.
        return std::make_shared<GeoClueLocationManager>();
    }

    void watchVideoCaptureDevices() override { gstreamer::watchVideoCaptureDevices(); }
    std::optional<bool> knownVideoCaptureDevice() override { return gstreamer::knownVideoCaptureDevice(); }
    std::unique_ptr<CameraStream> makeCameraStream(const CameraCapture::Options& options,
                                                   CameraCapture::FrameArrived frameArrived,
                                                   CameraCapture::Failed failed) override
    {
        // The callbacks are moved on, so this object keeps no copy of them.
        return std::make_unique<gstreamer::CameraPipeline>(options, std::move(frameArrived), std::move(failed));
    }
};

}  // namespace

Services& systemServices()
{
    // Never destroyed: the device watch's threads may still ask while the
    // process exits.
    static auto* made = new SystemServices;
    return *made;
}

}  // namespace vantelo::platform
