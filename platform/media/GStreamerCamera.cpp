/*
 * Runs the camera through GStreamer and keeps a process-wide list of video capture devices. A
 * detached thread starts a device monitor once and fills a set that is never destroyed, guarded by
 * its mutex, and the main thread reads it without waiting. CameraPipeline builds a pipeline that
 * ends in an appsink. The streaming thread copies each frame into an Image and hands it to Shared,
 * which keeps only the newest frame and delivers it from an idle callback on the main thread. Bus
 * errors, end of stream and the frame watchdog all end in fail(), which stops the pipeline before
 * telling the owner.
 */
#include "platform/media/GStreamerCamera.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

namespace vantelo::platform::gstreamer {

// gst_init_check runs at most once per process, under call_once; a failed start is remembered, so
// every later call returns false without retrying.
bool ensureStarted()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready)
            logLine(fmt::format("GStreamer could not start: {}", error ? error->message : "unknown error"));
        g_clear_error(&error);
    });
    return ready;
}

namespace {

// What the device watch knows. Made once and never destroyed: the monitor's
// threads may still report while the process exits.
struct DeviceWatch {
    std::mutex mutex;
    bool started = false;
    // Set once the first listing is in, even when GStreamer failed to start; until then
    // knownVideoCaptureDevice answers that it does not know yet.
    bool listed = false;
    std::set<GstDevice*> devices;  // one reference each
};

DeviceWatch& deviceWatch()
{
    static auto* watch = new DeviceWatch();
    return *watch;
}

// Takes a reference only when the device is new, so a device that is both listed and reported as
// added is stored and referenced once.
void noteDevice(DeviceWatch& watch, GstDevice* device)
{
    if (watch.devices.insert(device).second)
        gst_object_ref(device);
}

// Runs on the thread of whichever device provider posts the change.
GstBusSyncReply deviceChanged(GstBus*, GstMessage* message, gpointer)
{
    DeviceWatch& watch = deviceWatch();
    GstDevice* device = nullptr;
    // Both parse calls hand back a reference of their own, dropped at the end whatever the set
    // did; the set's own reference is taken or released under the mutex.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
        gst_message_parse_device_added(message, &device);
        std::lock_guard lock(watch.mutex);
        noteDevice(watch, device);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
        gst_message_parse_device_removed(message, &device);
        std::lock_guard lock(watch.mutex);
        if (watch.devices.erase(device) > 0)
            gst_object_unref(device);
    }
    if (device)
        gst_object_unref(device);
    return GST_BUS_DROP;
}

void runDeviceWatch()
{
    DeviceWatch& watch = deviceWatch();
    GstDeviceMonitor* monitor = nullptr;
    GList* devices = nullptr;
    if (ensureStarted()) {
        monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        GstBus* bus = gst_device_monitor_get_bus(monitor);
        gst_bus_set_sync_handler(bus, deviceChanged, nullptr, nullptr);
        gst_object_unref(bus);
        // Starting may take a while (a media server to reach); it runs here,
        // never on the main thread. Without a provider that can watch, one
        // listing is all there is.
        const bool watching = gst_device_monitor_start(monitor);
        // Listed after starting, so devices already present are included either way; with no
        // provider that can watch, the monitor is released and this list is final.
        devices = gst_device_monitor_get_devices(monitor);
        if (!watching) {
            gst_object_unref(monitor);
            monitor = nullptr;
        }
    }
    {
        std::lock_guard lock(watch.mutex);
        for (GList* item = devices; item; item = item->next)
            noteDevice(watch, GST_DEVICE(item->data));
        watch.listed = true;
    }
    g_list_free_full(devices, gst_object_unref);
    // A running monitor is kept for the rest of the run: it reports devices
    // plugged in and out through the bus handler.
}

}  // namespace

void watchVideoCaptureDevices()
{
    DeviceWatch& watch = deviceWatch();
    std::lock_guard lock(watch.mutex);
    if (watch.started)
        return;
    watch.started = true;
    // Detached so GStreamer start-up and the monitor start, which may block, never hold up the
    // caller; started keeps a second thread from being made.
    std::thread(runDeviceWatch).detach();
}

std::optional<bool> knownVideoCaptureDevice()
{
    DeviceWatch& watch = deviceWatch();
    std::lock_guard lock(watch.mutex);
    if (!watch.listed)
        return std::nullopt;
    // Empty while the first listing is still running; afterwards, whether any video source is
    // known right now.
    return !watch.devices.empty();
}

struct CameraPipeline::Shared {
    std::mutex mutex;
    Image newestFrame;
    // True while one idle delivery is queued; further frames only replace newestFrame, so at most
    // one delivery waits however fast frames come.
    bool deliveryScheduled = false;
    CameraPipeline* owner = nullptr;  // read and cleared on the main thread only

    void offer(Image frame, const std::shared_ptr<Shared>& self)
    {
        // When scheduling, the idle source gets its own heap copy of the shared pointer, freed by
        // its destroy notify, so Shared outlives a pipeline stopped before the idle runs.
        std::lock_guard lock(mutex);
        newestFrame = std::move(frame);
        if (deliveryScheduled)
            return;
        deliveryScheduled = true;
        // An idle source, never g_main_context_invoke: that could run the
        // delivery here, on the streaming thread.
        g_idle_add_full(G_PRIORITY_DEFAULT, &Shared::deliver, new std::shared_ptr<Shared>(self),
                        [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    }

    static gboolean deliver(gpointer data)
    {
        auto& shared = *static_cast<std::shared_ptr<Shared>*>(data);
        Image frame;
        {
            std::lock_guard lock(shared->mutex);
            frame = std::move(shared->newestFrame);
            // Cleared under the lock so the next offer schedules a fresh delivery; a frame offered
            // after this point waits for that one.
            shared->deliveryScheduled = false;
        }
        if (shared->owner && frame)
            shared->owner->frameReceived(std::move(frame));
        return G_SOURCE_REMOVE;
    }
};

namespace {

constexpr const char* sinkName = "vantelo-frames";

// Streaming thread: copies the frame into a picture of its own.
GstFlowReturn newSample(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoFrame frame;
    if (caps && buffer && gst_video_info_from_caps(&info, caps) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // Only the bytes the pixbuf reads: full strides for every row but the last, which needs
        // just width*3 RGB bytes. For 640x480 with stride 1920: 1920*479 + 1920 = 921600.
        const gsize size = static_cast<gsize>(stride) * static_cast<gsize>(height - 1) +
                           static_cast<gsize>(width) * 3;
        // g_bytes_new copies, so the frame can be unmapped before the pixbuf is made, and the
        // sample freed afterwards.
        GBytes* bytes = g_bytes_new(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0), size);
        gst_video_frame_unmap(&frame);
        GdkPixbuf* pixbuf =
            gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, FALSE, 8, width, height, stride);
        g_bytes_unref(bytes);
        auto& shared = *static_cast<std::shared_ptr<CameraPipeline::Shared>*>(data);
        shared->offer(Image::adopt(pixbuf), shared);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

std::string errorText(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error ? error->message : "unknown error";
    if (debug && *debug)
        text += fmt::format(" ({})", debug);
    g_clear_error(&error);
    g_free(debug);
    return text;
}

}  // namespace

CameraPipeline::CameraPipeline(CameraCapture::Options options, CameraCapture::FrameArrived frameArrived,
                               CameraCapture::Failed failed)
    : options_(std::move(options)), frameArrived_(std::move(frameArrived)), failed_(std::move(failed))
{
}

CameraPipeline::~CameraPipeline() { stop(); }

void CameraPipeline::start()
{
    // A running pipeline, or a failure still waiting to be reported, makes start a no-op.
    if (pipeline_ || failing_.pending())
        return;
    if (!ensureStarted()) {
        failLater("GStreamer is not available");
        return;
    }
    // The caps filter forces packed RGB for newSample, and max-buffers=1 with drop=true keeps the
    // sink from queuing stale frames.
    const std::string description = fmt::format(
        "{} ! videoconvert ! video/x-raw,format=RGB ! appsink name={} max-buffers=1 drop=true",
        options_.source, sinkName);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error || !pipeline) {
        failLater(fmt::format("the camera pipeline could not be made: {}", error ? error->message : "unknown error"));
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return;
    }
    pipeline_ = pipeline;
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;

    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), sinkName);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = newSample;
    // The sink keeps its own heap copy of the shared pointer, released by the destroy notify when
    // its callbacks go away with the sink.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Shared>(shared_),
                               [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    gst_object_unref(sink);

    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_add_watch(bus, reinterpret_cast<GstBusFunc>(&CameraPipeline::busMessage), this);

    lastFrameTime_ = std::chrono::steady_clock::now();
    // Checks five times per timeout, bounded to 20..500 ms: a 3000 ms timeout is checked every 500
    // ms, a 50 ms timeout every 20 ms. lastFrameTime_ was set just above, so the first frame gets
    // a full timeout.
    const auto checkEvery = std::clamp<std::int64_t>(options_.frameTimeout.count() / 5, 20, 500);
    watchdog_ = g_timeout_add(
        static_cast<guint>(checkEvery),
        [](gpointer self) -> gboolean {
            auto* capture = static_cast<CameraPipeline*>(self);
            if (std::chrono::steady_clock::now() - capture->lastFrameTime_ < capture->options_.frameTimeout)
                return G_SOURCE_CONTINUE;
            // Zeroed before fail() so stop() does not remove the source that is already returning
            // G_SOURCE_REMOVE.
            capture->watchdog_ = 0;
            capture->fail(fmt::format("no picture from the camera within {} ms", capture->options_.frameTimeout.count()));
            return G_SOURCE_REMOVE;
        },
        this);

    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The bus holds the reason (a busy or missing device).
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        const std::string problem = message ? errorText(message) : "the camera could not start";
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        // stop() undoes the watch, watchdog and pipeline made above; the failure is reported from
        // an idle callback, so start() never calls the owner back directly.
        stop();
        failLater(problem);
        return;
    }
    gst_object_unref(bus);
}

void CameraPipeline::stop()
{
    if (watchdog_) {
        g_source_remove(watchdog_);
        watchdog_ = 0;
    }
    if (shared_) {
        // Cleared before the reset because idle deliveries and the sink still hold Shared; a null
        // owner makes them drop their frames.
        shared_->owner = nullptr;
        shared_.reset();
    }
    if (!pipeline_)
        return;
    // The watch is removed before the state change, so no bus message is dispatched to this once
    // it is gone.
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    // Joins the streaming thread: no frame comes after this.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
}

void CameraPipeline::frameReceived(Image frame)
{
    // Each delivered frame restarts the watchdog's clock; latestFrame_ keeps the frame for
    // latestFrame().
    lastFrameTime_ = std::chrono::steady_clock::now();
    latestFrame_ = std::move(frame);
    if (frameArrived_)
        frameArrived_(latestFrame_);
}

void CameraPipeline::fail(const std::string& problem)
{
    // Stopping first means no frame, watchdog or bus message follows the report; the callback is
    // copied to a local so it survives if the handler destroys this.
    stop();
    logLine("Camera stopped: " + problem);
    // Last: the owner may go away in its handler.
    if (auto failed = failed_)
        failed(problem);
}

void CameraPipeline::failLater(const std::string& problem)
{
    // While this idle source is pending, start() does nothing; the handler cancels the handle
    // before fail(), which may destroy this.
    failing_ = SourceHandle::idle([this, problem] {
        failing_.cancel();
        fail(problem);
    });
}

int CameraPipeline::busMessage(GstBus*, GstMessage* message, void* self)
{
    auto* capture = static_cast<CameraPipeline*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        // Error and end of stream both end the capture; any other message keeps the watch.
        capture->fail(errorText(message));
        return G_SOURCE_REMOVE;
    case GST_MESSAGE_EOS:
        capture->fail("the camera stopped sending pictures");
        return G_SOURCE_REMOVE;
    default:
        return G_SOURCE_CONTINUE;
    }
}

}  // namespace vantelo::platform::gstreamer
