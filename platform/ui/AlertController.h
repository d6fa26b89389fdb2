#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace vantelo::ui {

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;  // may be empty
};

// An alert with a title, a message and its buttons, shown as a libadwaita
// message dialog. A Default action is the dialog's default response, a Cancel
// action the response of Escape and of closing.
class AlertController : public std::enable_shared_from_this<AlertController> {
public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message);
    ~AlertController();

    void addAction(AlertAction action);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<AlertAction>& actions() const { return actions_; }

    bool isShown() const { return dialog_ != nullptr; }
    // The AdwMessageDialog while shown.
    GtkWidget* dialog() const { return dialog_; }

    // Answers the shown alert as a click on that button would: the dialog
    // closes and the action's handler runs.
    void respond(std::size_t actionIndex);

    // Shows the dialog above the window (or alone without one); `finished`
    // runs once the user has answered.
    void show(GtkWindow* parent, std::function<void()> finished);

private:
    AlertController(std::string title, std::string message);
    void responded(const char* response);

    std::string title_;
    std::string message_;
    std::vector<AlertAction> actions_;
    GtkWidget* dialog_ = nullptr;
    unsigned long responseHandler_ = 0;
    std::function<void()> finished_;
    std::shared_ptr<AlertController> keepAlive_;
};

}  // namespace vantelo::ui
