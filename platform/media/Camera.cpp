/*
 * Fronts the camera over the services module: both the device watch and the capture go through
 * services(). A capture made without the module holds no stream, and its start reports a failure
 * from an idle callback instead.
 */
#include "platform/media/Camera.h"

#include "platform/Log.h"
#include "platform/services/Services.h"

#include <mutex>
#include <thread>

namespace vantelo::platform {

void watchVideoCaptureDevices()
{
    // call_once turns later calls into no-ops, even when the first call only started a thread.
    static std::once_flag once;
    std::call_once(once, [] {
        if (servicesState() == ServicesState::available) {
            services()->watchVideoCaptureDevices();
            return;
        }
        // The screens ask for the watch as they load: loading the module is
        // not theirs to wait for.
        std::thread([] {
            // On the detached thread, services() may load the module; a null result just means
            // there is no watch.
            if (Services* services = platform::services())
                services->watchVideoCaptureDevices();
        }).detach();
    });
}

std::optional<bool> knownVideoCaptureDevice()
{
    switch (servicesState()) {
    // Nothing is known before the module is loaded, so the answer is absent rather than false.
    case ServicesState::notLoaded:
        return std::nullopt;
    case ServicesState::unavailable:
        return false;
    case ServicesState::available:
        break;
    }
    Services* services = platform::services();
    // A null services() counts as having no device.
    return services ? services->knownVideoCaptureDevice() : std::optional<bool>(false);
}

// failed_ is copied in the initialiser list before the body moves failed into the stream, so both
// hold the handler.
CameraCapture::CameraCapture(Options options, FrameArrived frameArrived, Failed failed) : failed_(failed)
{
    if (Services* services = platform::services())
        stream_ = services->makeCameraStream(options, std::move(frameArrived), std::move(failed));
}

CameraCapture::~CameraCapture() = default;

void CameraCapture::start()
{
    if (stream_) {
        stream_->start();
        return;
    }
    // A failure report that is already queued is not queued twice.
    if (unavailable_.pending())
        return;
    // Queued on idle so that start never reports from inside the call. The local copy of failed_
    // keeps the handler alive if the owner is destroyed while it runs.
    unavailable_ = SourceHandle::idle([this] {
        const std::string problem = "the camera is not available";
        logLine("Camera stopped: " + problem);
        // Last: the owner may go away in its handler.
        if (auto failed = failed_)
            failed(problem);
    });
}

void CameraCapture::stop()
{
    if (stream_)
        stream_->stop();
    // Cancelling the queued report keeps stop's rule that nothing more is reported.
    unavailable_.cancel();
}

bool CameraCapture::isRunning() const { return stream_ && stream_->isRunning(); }

const Image& CameraCapture::latestFrame() const
{
    // A static empty image gives a reference that outlives the call when there is no stream.
    static const Image none;
    return stream_ ? stream_->latestFrame() : none;
}

}  // namespace vantelo::platform
