/*
 * Hands the entry's activate signal, which GTK emits on Return, to the delegate when one is set;
 * its answer is not used.
 */
#include "platform/ui/TextField.h"

namespace vantelo::ui {

bool TextFieldDelegate::textFieldShouldReturn(TextField& textField)
{
    (void)textField;
    return true;
}

TextField::TextField(Gtk::Entry& entry) : entry_(entry)
{
    entry_.signal_activate().connect(sigc::mem_fun(*this, &TextField::returnPressed));
}

std::string TextField::text() const { return entry_.get_text(); }

void TextField::setText(const std::string& text) { entry_.set_text(text); }

void TextField::returnPressed()
{
    // With no delegate set, Return does nothing.
    if (delegate_)
        delegate_->textFieldShouldReturn(*this);
}

}  // namespace vantelo::ui
