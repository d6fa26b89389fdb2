#include "platform/media/PhotoAlbum.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

namespace vantelo::platform {

namespace {

// Beyond this many taken names something else is wrong with the folder.
constexpr int maxNameAttempts = 1000;

struct SaveJob {
    Image image;
    std::string folder;
    std::string baseName;
    PhotoAlbum::Completion completion;
};

std::string defaultBaseName()
{
    GDateTime* now = g_date_time_new_now_local();
    gchar* text = g_date_time_format(now, "Photo %Y-%m-%d %H.%M.%S");
    std::string name = text ? text : "Photo";
    g_free(text);
    g_date_time_unref(now);
    return name;
}

std::string candidateName(const std::string& baseName, int attempt)
{
    return attempt == 1 ? baseName + ".png" : fmt::format("{}-{}.png", baseName, attempt);
}

// One new file, created exclusively: an existing file is never opened, so
// never replaced. A failed write removes the file it created.
void saveInThread(GTask* task, gpointer, gpointer data, GCancellable* cancellable)
{
    auto* job = static_cast<SaveJob*>(data);
    if (!job->image) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "there is no picture to save");
        return;
    }
    GError* error = nullptr;
    GFile* folder = g_file_new_for_path(job->folder.c_str());
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        GFile* file = g_file_get_child(folder, candidateName(job->baseName, attempt).c_str());
        GFileOutputStream* stream = g_file_create(file, G_FILE_CREATE_NONE, cancellable, &error);
        if (!stream) {
            g_object_unref(file);
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS)) {
                g_clear_error(&error);
                continue;
            }
            break;
        }
        const bool written = gdk_pixbuf_save_to_stream(job->image.pixbuf(), G_OUTPUT_STREAM(stream), "png",
                                                       cancellable, &error, nullptr);
        // A full disk may only show when the last bytes are flushed.
        const bool closed = g_output_stream_close(G_OUTPUT_STREAM(stream), cancellable, written ? &error : nullptr);
        g_object_unref(stream);
        if (written && closed) {
            g_object_unref(file);
            g_object_unref(folder);
            g_task_return_boolean(task, TRUE);
            return;
        }
        g_file_delete(file, nullptr, nullptr);
        g_object_unref(file);
        break;
    }
    g_object_unref(folder);
    if (!error)
        error = g_error_new(G_IO_ERROR, G_IO_ERROR_EXISTS, "no free file name after %d tries", maxNameAttempts);
    g_task_return_error(task, error);
}

void saveFinished(GObject*, GAsyncResult* result, gpointer)
{
    GTask* task = G_TASK(result);
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    GError* error = nullptr;
    std::optional<PhotoAlbumError> failure;
    if (!g_task_propagate_boolean(task, &error)) {
        failure = PhotoAlbumError{fmt::format("Could not save the picture in {}: {}", job->folder,
                                              error ? error->message : "unknown error")};
        logLine(failure->message);
        g_clear_error(&error);
    }
    if (auto completion = std::move(job->completion))
        completion(job->image, failure);
}

std::shared_ptr<PhotoAlbum>& albumInUse()
{
    static std::shared_ptr<PhotoAlbum> album;
    return album;
}

}  // namespace

FolderPhotoAlbum::FolderPhotoAlbum(std::string folder, BaseName baseName)
    : folder_(std::move(folder)), baseName_(std::move(baseName))
{
}

void FolderPhotoAlbum::writeImage(const Image& image, Completion completion)
{
    // A pixbuf made from shared bytes copies them into its own storage the
    // first time its pixels are asked for; do that here, not on the worker
    // while the main thread may be reading the same pixbuf.
    if (image)
        gdk_pixbuf_get_pixels(image.pixbuf());

    auto* job = new SaveJob{image, folder_, baseName_ ? baseName_() : defaultBaseName(),
                            std::move(completion)};
    GTask* task = g_task_new(nullptr, nullptr, saveFinished, nullptr);
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<SaveJob*>(data); });
    g_task_run_in_thread(task, saveInThread);
    g_object_unref(task);
}

PhotoAlbum& savedPhotosAlbum()
{
    auto& album = albumInUse();
    if (!album)
        album = std::make_shared<FolderPhotoAlbum>();
    return *album;
}

void setSavedPhotosAlbum(std::shared_ptr<PhotoAlbum> album) { albumInUse() = std::move(album); }

void imageWriteToSavedPhotosAlbum(const Image& image, PhotoAlbum::Completion completion)
{
    savedPhotosAlbum().writeImage(image, std::move(completion));
}

}  // namespace vantelo::platform
