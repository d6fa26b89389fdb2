#pragma once

#include "platform/Image.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace vantelo::platform {

// Starts GStreamer once per process; false, with a log line, when it can't.
bool ensureGStreamer();

// Whether a video capture device exists, as GStreamer's device monitor lists
// them ("Video/Source"). Waits at most `limit` for the probe, which runs on a
// thread of its own; a probe that takes longer counts as no camera.
bool hasVideoCaptureDevice(std::chrono::milliseconds limit = std::chrono::milliseconds(1500));

// Starts watching the video capture devices, once per process: on a thread
// of its own, a device monitor lists them, then follows devices plugged in
// and out for the rest of the run. Returns at once.
void watchVideoCaptureDevices();
// Whether the watch has seen a video capture device; absent until its first
// listing is done (or when no watch was started). Never waits.
std::optional<bool> knownVideoCaptureDevice();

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

    CameraCapture(Options options, FrameArrived frameArrived, Failed failed);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Never reports from inside the call: a failure to start comes later too.
    void start();
    // Releases the device; nothing more is reported.
    void stop();
    bool isRunning() const { return pipeline_ != nullptr; }
    // The newest frame, RGB; empty before the first.
    const Image& latestFrame() const { return latestFrame_; }

    // What the streaming thread shares with the main thread.
    struct Shared;

private:
    void frameReceived(Image frame);
    void fail(const std::string& problem);
    void failLater(const std::string& problem);
    static int busMessage(GstBus* bus, GstMessage* message, void* self);

    Options options_;
    FrameArrived frameArrived_;
    Failed failed_;
    GstElement* pipeline_ = nullptr;
    std::shared_ptr<Shared> shared_;
    unsigned watchdog_ = 0;
    unsigned failSource_ = 0;
    std::string pendingProblem_;
    std::chrono::steady_clock::time_point lastFrameTime_;
    Image latestFrame_;
};

}  // namespace vantelo::platform
