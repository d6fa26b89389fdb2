/*
 * Implements the picture file chooser over GtkFileChooserNative. choose() builds a modal dialog
 * filtered to pixbuf formats, the response handler turns the reply into a path or nothing, and the
 * answer runs later from an idle callback. A shared alive flag lets that callback tell whether the
 * chooser was destroyed in the meantime.
 */
#include "platform/media/ImageFileChooser.h"

#include "platform/Log.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

namespace vantelo::ui {

namespace {

class NativeImageFileChooser : public ImageFileChooser {
public:
    ~NativeImageFileChooser() override
    {
        *alive_ = false;
        // alive_ was just cleared, so an idle answer that is already queued does nothing; without
        // a dialog there is nothing else to close.
        if (!dialog_)
            return;
        // Disconnected before the destroy so a response emitted while closing never reaches this
        // half-destroyed object.
        g_signal_handler_disconnect(dialog_, responseHandler_);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_));
        g_object_unref(dialog_);
    }

    void choose(Gtk::Window* parent, const std::string& folder, Chosen chosen) override
    {
        // One dialog per object; a second call is logged and its callback never runs.
        if (dialog_) {
            platform::logLine("The file chooser is open already");
            return;
        }
        chosen_ = std::move(chosen);
        dialog_ = gtk_file_chooser_native_new("Choose a Photo", parent ? parent->gobj() : nullptr,
                                              GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_), TRUE);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
        GtkFileFilter* pictures = gtk_file_filter_new();
        gtk_file_filter_set_name(pictures, "Pictures");
        gtk_file_filter_add_pixbuf_formats(pictures);
        gtk_file_chooser_add_filter(chooser, pictures);
        g_object_unref(pictures);
        // A missing folder, or a path that is not a directory, leaves the dialog at its own
        // default place.
        if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
            GFile* start = g_file_new_for_path(folder.c_str());
            gtk_file_chooser_set_current_folder(chooser, start, nullptr);
            g_object_unref(start);
        }
        responseHandler_ = g_signal_connect(dialog_, "response", G_CALLBACK(&NativeImageFileChooser::responded), this);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_));
    }

private:
    static void responded(GtkNativeDialog* dialog, int response, gpointer self)
    {
        auto* chooser = static_cast<NativeImageFileChooser*>(self);
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                // A file with no local path is answered as nothing, the same as a cancel.
                if (char* local = g_file_get_path(file)) {
                    path = local;
                    g_free(local);
                } else {
                    platform::logLine("The chosen picture is no local file; nothing picked");
                }
                g_object_unref(file);
            }
        }
        // Answered outside the dialog's signal: the answer may well destroy us.
        auto alive = chooser->alive_;
        Glib::signal_idle().connect_once([chooser, alive, path] {
            if (!*alive || !chooser->chosen_)
                return;
            // Moved out before the call so chosen_ is already empty if the callback destroys this
            // or a second answer arrives.
            auto chosen = std::move(chooser->chosen_);
            chosen(path);
        });
    }

    GtkFileChooserNative* dialog_ = nullptr;
    unsigned long responseHandler_ = 0;
    Chosen chosen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<ImageFileChooser> makeNativeImageFileChooser()
{
    return std::make_unique<NativeImageFileChooser>();
}

}  // namespace vantelo::ui
