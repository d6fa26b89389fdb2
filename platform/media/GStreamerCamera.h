/*
 * Declares the GStreamer camera: the process-wide start-up and device watch functions, and
 * CameraPipeline, which runs one capture pipeline on the main thread and receives frames from the
 * streaming thread through Shared.
 */
#pragma once

// The camera over GStreamer (in the services module): what the fronts in
// platform/media/Camera.h describe.

#include "platform/SourceHandle.h"
#include "platform/media/Camera.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// Opaque declarations let busMessage be declared without pulling GStreamer headers into every
// includer.
typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace vantelo::platform::gstreamer {

bool ensureStarted();
void watchVideoCaptureDevices();
std::optional<bool> knownVideoCaptureDevice();

class CameraPipeline : public CameraStream {
public:
    CameraPipeline(CameraCapture::Options options, CameraCapture::FrameArrived frameArrived,
                   CameraCapture::Failed failed);
    ~CameraPipeline() override;

    void start() override;
    void stop() override;
    // Running means a pipeline exists; it turns false as soon as stop() or fail() has run.
    bool isRunning() const override { return pipeline_ != nullptr; }
    const Image& latestFrame() const override { return latestFrame_; }

    // What the streaming thread shares with the main thread.
    struct Shared;

private:
    void frameReceived(Image frame);
    void fail(const std::string& problem);
    void failLater(const std::string& problem);
    static int busMessage(GstBus* bus, GstMessage* message, void* self);

    CameraCapture::Options options_;
    CameraCapture::FrameArrived frameArrived_;
    CameraCapture::Failed failed_;
    GstElement* pipeline_ = nullptr;
    std::shared_ptr<Shared> shared_;
    // GLib source id of the frame watchdog; 0 when none is scheduled.
    unsigned watchdog_ = 0;
    SourceHandle failing_;
    std::chrono::steady_clock::time_point lastFrameTime_;
    Image latestFrame_;
};

}  // namespace vantelo::platform::gstreamer
