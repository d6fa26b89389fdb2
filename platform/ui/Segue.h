#pragma once

#include "platform/ui/TableView.h"

#include <gtkmm/widget.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace vantelo::ui {

class ViewController;

// What started an action or a segue: a TableViewCell* for a row, a
// Gtk::Widget* for a control, or nothing.
using Sender = std::any;

template <class T>
T* senderAs(const Sender& sender)
{
    if (auto* exact = std::any_cast<T*>(&sender))
        return *exact;
    if constexpr (std::is_base_of_v<TableViewCell, T>) {
        if (auto* cell = std::any_cast<TableViewCell*>(&sender))
            return dynamic_cast<T*>(*cell);
    }
    if constexpr (std::is_base_of_v<Gtk::Widget, T>) {
        if (auto* widget = std::any_cast<Gtk::Widget*>(&sender))
            return dynamic_cast<T*>(*widget);
    }
    return nullptr;
}

// One run of a storyboard segue. The destination is created before the
// source's prepare step sees the segue.
class Segue {
public:
    Segue(std::optional<std::string> identifier, std::shared_ptr<ViewController> source,
          std::shared_ptr<ViewController> destination)
        : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination))
    {
    }

    const std::optional<std::string>& identifier() const { return identifier_; }
    // Whole, exact text; a segue without an identifier matches nothing.
    bool hasIdentifier(std::string_view identifier) const { return identifier_ && *identifier_ == identifier; }

    const std::shared_ptr<ViewController>& source() const { return source_; }
    const std::shared_ptr<ViewController>& destination() const { return destination_; }

    template <class T>
    std::shared_ptr<T> sourceAs() const { return std::dynamic_pointer_cast<T>(source_); }
    template <class T>
    std::shared_ptr<T> destinationAs() const { return std::dynamic_pointer_cast<T>(destination_); }

private:
    std::optional<std::string> identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
};

// Logs that a segue's destination is not of the class its hand-over expects.
void logUnexpectedDestination(const Segue& segue, const std::type_info& expected);

// The destination of a hand-over, as the class the source expects. A
// destination of any other class gets nothing: the result is empty and one
// log line names the segue and both classes.
template <class T>
std::shared_ptr<T> handOverDestination(const Segue& segue)
{
    auto destination = segue.destinationAs<T>();
    if (!destination)
        logUnexpectedDestination(segue, typeid(T));
    return destination;
}

}  // namespace vantelo::ui
