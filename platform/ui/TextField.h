#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/SceneAdapter.h"

#include <gtkmm/entry.h>

#include <string>

namespace vantelo::ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // The Return key was pressed in the field. The answer says whether the
    // field may do its own Return work, which a one-line field has none of.
    virtual bool textFieldShouldReturn(TextField& textField);
};

// A one-line text field of a scene (a GtkEntry). Bind it with
// scene.adapter<ui::TextField, Gtk::Entry>(id).
class TextField : public SceneAdapter {
public:
    explicit TextField(Gtk::Entry& entry);

    Gtk::Entry& widget() { return entry_; }

    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* delegate() const { return delegate_; }

    // Never absent: an empty field gives the empty text.
    std::string text() const;
    void setText(const std::string& text);

    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }

    bool isFirstResponder() const { return ui::isFirstResponder(entry_); }
    bool becomeFirstResponder() { return ui::becomeFirstResponder(entry_); }
    bool resignFirstResponder() { return ui::resignFirstResponder(entry_); }

private:
    void returnPressed();

    Gtk::Entry& entry_;
    TextFieldDelegate* delegate_ = nullptr;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

}  // namespace vantelo::ui
