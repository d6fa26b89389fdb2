/*
 * Shows an Adwaita message dialog built from a title, a message and the added actions, then runs
 * the chosen action's handler followed by the finished callback. Response ids are the actions'
 * indexes as strings, which responded turns back into an index. While shown, the controller holds
 * a shared pointer to itself and drops it only after answering.
 */
#include "platform/ui/AlertController.h"

#include <adwaita.h>

#include <string>

namespace vantelo::ui {

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message)
{
    // Built as a shared_ptr because show calls shared_from_this, which needs an owning shared_ptr.
    return std::shared_ptr<AlertController>(new AlertController(std::move(title), std::move(message)));
}

AlertController::AlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message))
{
}

AlertController::~AlertController()
{
    // A dialog is held only between show and its response; the handler is disconnected before the
    // reference is dropped so the signal cannot call into this object afterwards.
    if (dialog_) {
        g_signal_handler_disconnect(dialog_, responseHandler_);
        g_object_unref(dialog_);
    }
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

void AlertController::show(GtkWindow* parent, std::function<void()> finished)
{
    // A second show while one is up does nothing; after an answer dialog_ is null again, so the
    // alert may be shown anew.
    if (dialog_)
        return;
    finished_ = std::move(finished);
    dialog_ = adw_message_dialog_new(parent, title_.c_str(), message_.empty() ? nullptr : message_.c_str());
    // Takes the floating reference, so the controller owns exactly one reference, released by
    // responded or the destructor.
    g_object_ref_sink(dialog_);
    auto* dialog = ADW_MESSAGE_DIALOG(dialog_);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const std::string id = std::to_string(i);
        adw_message_dialog_add_response(dialog, id.c_str(), actions_[i].title.c_str());
        // With several Default or Cancel actions the last one wins, since each call replaces the
        // dialog's setting.
        switch (actions_[i].style) {
        case AlertActionStyle::Default:
            adw_message_dialog_set_default_response(dialog, id.c_str());
            break;
        case AlertActionStyle::Cancel:
            adw_message_dialog_set_close_response(dialog, id.c_str());
            break;
        case AlertActionStyle::Destructive:
            adw_message_dialog_set_response_appearance(dialog, id.c_str(), ADW_RESPONSE_DESTRUCTIVE);
            break;
        }
    }
    responseHandler_ = g_signal_connect(
        dialog_, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer self) {
            static_cast<AlertController*>(self)->responded(response);
        }),
        this);
    // The shown alert lives until it is answered, whoever else holds it.
    keepAlive_ = shared_from_this();
    gtk_window_present(GTK_WINDOW(dialog_));
}

void AlertController::respond(std::size_t actionIndex)
{
    if (!dialog_ || actionIndex >= actions_.size())
        return;
    // Emits the response as a click would, so responded runs before this call returns.
    adw_message_dialog_response(ADW_MESSAGE_DIALOG(dialog_), std::to_string(actionIndex).c_str());
}

void AlertController::responded(const char* response)
{
    GtkWidget* dialog = dialog_;
    dialog_ = nullptr;
    g_signal_handler_disconnect(dialog, responseHandler_);
    // A click has closed the dialog already; an answer from code has not.
    if (gtk_widget_get_visible(dialog))
        gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(dialog);

    std::function<void()> handler;
    try {
        const std::size_t index = std::stoul(response);
        if (index < actions_.size())
            handler = actions_[index].handler;
    } catch (const std::exception&) {
        // Any other response (none is added) closes the alert with no action.
    }
    // Moved to a local so this object survives the handler and `finished`, which may drop every
    // other reference; it is released when this function returns.
    auto self = std::move(keepAlive_);
    if (handler)
        handler();
    if (auto finished = std::move(finished_))
        finished();
}

}  // namespace vantelo::ui
