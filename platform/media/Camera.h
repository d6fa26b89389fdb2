#pragma once

// The camera: fronts over its GStreamer side, which lives in the services
// module (platform/services/Services.h). Without that module there is no
// camera: no device is found and a capture fails as a missing device does.

#include "platform/Image.h"
#include "platform/SourceHandle.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantelo::platform {

// Starts watching the video capture devices, once per process: on a thread
// of its own (which also loads the services module when it is not loaded
// yet), a device monitor lists them, then follows devices plugged in and out
// for the rest of the run. Returns at once.
void watchVideoCaptureDevices();
// Whether the watch has seen a video capture device; absent until its first
// listing is done (or when no watch was started), false when the services
// module could not be loaded. Never waits.
std::optional<bool> knownVideoCaptureDevice();

class CameraStream;

// Live pictures from a camera: a GStreamer pipeline from the source into an
// app sink. Frames arrive on the main thread, the newest only (a busy main
// thread skips frames rather than queueing them). Any failure stops the
// pipeline, logs one line and is reported once: an error of the device (busy,
// unplugged, missing), the end of the stream, or no frame within the time-out.
class CameraCapture {
public:
    struct Options {
        // The source element in gst-launch syntax: the camera by default,
        // videotestsrc in tests.
        std::string source = "v4l2src";
        // The longest wait for a frame, the first or the next.
        std::chrono::milliseconds frameTimeout{5000};
    };
    using FrameArrived = std::function<void(const Image& frame)>;
    using Failed = std::function<void(const std::string& problem)>;

    // May load the services module.
    CameraCapture(Options options, FrameArrived frameArrived, Failed failed);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Never reports from inside the call: a failure to start comes later too.
    void start();
    // Releases the device; nothing more is reported.
    void stop();
    bool isRunning() const;
    // The newest frame, RGB; empty before the first.
    const Image& latestFrame() const;

private:
    std::unique_ptr<CameraStream> stream_;
    Failed failed_;
    SourceHandle unavailable_;
};

// One capture's pipeline, as the services module makes it: CameraCapture's
// work, told the same way through the callbacks it was made with.
class CameraStream {
public:
    CameraStream() = default;
    CameraStream(const CameraStream&) = delete;
    CameraStream& operator=(const CameraStream&) = delete;
    virtual ~CameraStream() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual const Image& latestFrame() const = 0;
};

}  // namespace vantelo::platform
