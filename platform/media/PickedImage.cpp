/*
 * Decodes a picked picture and turns it upright, either on the calling thread or on a GTask
 * worker. The async path gives the task a LoadJob; the worker fills in the job's image, and the
 * finish callback, back on the caller's main context, hands that image to `done` unless the task
 * was cancelled.
 */
#include "platform/media/PickedImage.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

namespace vantelo::platform {

namespace {

// Owned by the task through its destroy function, so it is freed whenever the last task reference
// drops.
struct LoadJob {
    std::string path;
    std::function<void(Image)> done;
    Image image;
};

void loadInThread(GTask* task, gpointer, gpointer data, GCancellable*)
{
    auto* job = static_cast<LoadJob*>(data);
    // Failures are logged here, on the worker, and leave the image empty.
    job->image = loadPickedImage(job->path);
    g_task_return_boolean(task, TRUE);
}

void loadFinished(GObject*, GAsyncResult* result, gpointer)
{
    GTask* task = G_TASK(result);
    auto* job = static_cast<LoadJob*>(g_task_get_task_data(task));
    // Taken here so that what it holds goes on this thread, whichever thread
    // drops the task last.
    auto done = std::move(job->done);
    // A cancelled task reports the cancellation instead of its value.
    if (!g_task_propagate_boolean(task, nullptr))
        return;
    if (done)
        done(std::move(job->image));
}

}  // namespace

Image loadPickedImage(const std::string& path)
{
    // An embedded NUL would cut the C string short, so GLib would be given a different, shorter
    // path.
    if (path.empty() || path.find('\0') != std::string::npos) {
        logLine(fmt::format("Could not read the picture \"{}\": no such file name", path));
        return {};
    }
    GError* error = nullptr;
    GdkPixbuf* decoded = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (!decoded) {
        logLine(fmt::format("Could not read the picture {}: {}", path, error ? error->message : "unknown error"));
        g_clear_error(&error);
        return {};
    }
    // Returns a new reference, either a turned copy or the same pixbuf again, so the decoded
    // reference is dropped in both cases.
    GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(decoded);
    g_object_unref(decoded);
    if (!upright)
        logLine(fmt::format("Could not turn the picture {} upright", path));
    return Image::adopt(upright);
}

void loadPickedImageAsync(const std::string& path, GCancellable* cancellable, std::function<void(Image)> done)
{
    auto* job = new LoadJob{path, std::move(done), {}};
    GTask* task = g_task_new(nullptr, cancellable, loadFinished, nullptr);
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<LoadJob*>(data); });
    g_task_run_in_thread(task, loadInThread);
    g_object_unref(task);
}

}  // namespace vantelo::platform
