/*
 * Puts a delegate in charge of every change to a GtkTextView's buffer. The insert-text and
 * delete-range handlers stop GTK's own edit, and perform() asks the delegate and reapplies the
 * edit itself, with applying_ raised so its own buffer changes pass through those handlers
 * unasked. A deletion made inside a user action is kept as two marks. An insertion at either edge
 * of it turns both into one replacement; otherwise the deletion is applied before the next change
 * or by a high-priority idle followUp(). Focus is tracked through the root's focus-widget
 * property, and a refusal or a resign asked for while the delegate answers is carried out by
 * followUp().
 */
#include "platform/ui/TextView.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vantelo::ui {

namespace {

// A class of the layer's style sheet: the dimmed text colour of the style.
constexpr const char* placeholderClass = "placeholder-text";

// Counts the delegate's answer in progress, also when it throws.
class Asking {
public:
    explicit Asking(int& depth) : depth_(depth) { ++depth_; }
    ~Asking() { --depth_; }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

private:
    // Refers to the caller's counter, so an Asking must not outlive the counter it raised.
    int& depth_;
};

}  // namespace

// Default answer: every view may begin editing.
bool TextViewDelegate::textViewShouldBeginEditing(TextView& textView)
{
    (void)textView;
    return true;
}

// Default answer: every change is accepted as given.
bool TextViewDelegate::textViewShouldChangeTextInRange(TextView& textView, platform::TextRange range,
                                                       const std::string& replacementText)
{
    (void)textView;
    (void)range;
    (void)replacementText;
    return true;
}

TextView::TextView(Gtk::TextView& view)
    : view_(view), buffer_(platform::GObjectHandle<GtkTextBuffer>::share(gtk_text_view_get_buffer(view.gobj())))
{
    GtkTextBuffer* buffer = buffer_.get();
    // insert-text and delete-range run their default handlers last, so these handlers run before
    // GTK edits the buffer and can stop the edit.
    bufferSignals_.emplace_back(buffer, "insert-text", G_CALLBACK(&TextView::insertTextCallback), this);
    bufferSignals_.emplace_back(buffer, "delete-range", G_CALLBACK(&TextView::deleteRangeCallback), this);
    // GTK emits begin-user-action and end-user-action only for the outermost group, so a plain
    // flag is enough to mark a user's edit.
    bufferSignals_.emplace_back(buffer, "begin-user-action", G_CALLBACK(+[](GtkTextBuffer*, gpointer self) {
                                    static_cast<TextView*>(self)->inUserAction_ = true;
                                }),
                                this);
    bufferSignals_.emplace_back(buffer, "end-user-action", G_CALLBACK(+[](GtkTextBuffer*, gpointer self) {
                                    static_cast<TextView*>(self)->inUserAction_ = false;
                                }),
                                this);
    // Counts every buffer change, including the delegate's setText, so perform() can tell whether
    // the text moved under an edit.
    bufferSignals_.emplace_back(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer self) {
                                    ++static_cast<TextView*>(self)->changeCount_;
                                }),
                                this);
    // The focus widget belongs to the window, so the focus watch is connected again whenever the
    // view moves to another root.
    rootSignal_ = platform::SignalConnection(view_.gobj(), "notify::root",
                                             G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                                                 static_cast<TextView*>(self)->rootChanged();
                                             }),
                                             this);
    // Connects the focus watch for the root the view already has.
    rootChanged();
}

TextView::~TextView()
{
    // A waiting deletion is dropped unasked here; taking it deletes its two marks.
    if (hasWaitingDeletion())
        takeWaitingDeletion();
}

std::string TextView::text() const
{
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer_.get(), &start, &end);
    // Passes TRUE to include hidden characters, so offsets in this string line up with the
    // buffer's character offsets.
    char* text = gtk_text_buffer_get_text(buffer_.get(), &start, &end, TRUE);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void TextView::setText(const std::string& text)
{
    // A deletion still waiting belonged to the text that goes now.
    if (hasWaitingDeletion())
        takeWaitingDeletion();
    // Makes both buffer handlers return at once, so the delegate is not asked about this text.
    ++applying_;
    GtkTextBuffer* buffer = buffer_.get();
    if (inUserAction_) {
        // The delegate sets the text while it answers about a user's change:
        // set_text would try to start an undo step of its own inside the
        // user's and only warn.
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gtk_text_buffer_delete(buffer, &start, &end);
        gtk_text_buffer_insert(buffer, &start, text.data(), static_cast<int>(text.size()));
    } else {
        gtk_text_buffer_set_text(buffer, text.data(), static_cast<int>(text.size()));
    }
    --applying_;
}

void TextView::setTextColor(const Color& color)
{
    textColor_ = color;
    if (customColor_) {
        view_.get_style_context()->remove_provider(customColor_);
        customColor_.reset();
    }
    view_.remove_css_class(placeholderClass);
    // Only these two exact colours map to style classes; any other colour gets its own provider,
    // at a priority one above application style sheets so it overrides them.
    if (color == Color::lightGrayColor()) {
        textColorStyle_ = TextColorStyle::Placeholder;
        view_.add_css_class(placeholderClass);
    } else if (color == Color::blackColor()) {
        textColorStyle_ = TextColorStyle::Normal;
    } else {
        textColorStyle_ = TextColorStyle::Custom;
        customColor_ = Gtk::CssProvider::create();
        customColor_->load_from_data("* { color: " + color.cssText() + "; }");
        view_.get_style_context()->add_provider(customColor_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
}

platform::TextRange TextView::selectedRange() const
{
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer_.get(), &start, &end);
    const std::string current = text();
    // GTK counts characters and the delegate counts UTF-16 units: in "a😀b", character offset 2
    // (after the emoji) becomes 3.
    const auto location = platform::utf16OffsetOfCharacter(current, gtk_text_iter_get_offset(&start));
    return {location, platform::utf16OffsetOfCharacter(current, gtk_text_iter_get_offset(&end)) - location};
}

void TextView::setSelectedRange(platform::TextRange range)
{
    const std::string current = text();
    // Negative positions become 0; an end before the start collapses the selection to a caret at
    // the start.
    const auto start = platform::characterOffsetOfUtf16(current, std::max<std::int64_t>(range.location, 0));
    const auto end =
        platform::characterOffsetOfUtf16(current, std::max<std::int64_t>(range.location + range.length, 0));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer_.get(), &from, static_cast<int>(start));
    gtk_text_buffer_get_iter_at_offset(buffer_.get(), &to, static_cast<int>(std::max(start, end)));
    // The insert mark (the caret) goes to the end of the range and the selection bound to its
    // start.
    gtk_text_buffer_select_range(buffer_.get(), &to, &from);
}

bool TextView::becomeFirstResponder()
{
    ui::becomeFirstResponder(view_);
    // A delegate that refused has asked for the focus to move away again.
    if (resignWhenDone_)
        followUp();
    // Reports the real focus state, which is false once a refusal has been carried out.
    return isFirstResponder();
}

bool TextView::resignFirstResponder()
{
    if (asking_ > 0) {
        // Moving the focus in the middle of a change or of a focus move would
        // pull the view's input away under it.
        resignWhenDone_ = true;
        scheduleFollowUp();
        // Reports success although the focus moves only in followUp().
        return true;
    }
    return ui::resignFirstResponder(view_);
}

void TextView::insertText(const std::string& text)
{
    // What GtkTextView does with typed text.
    GtkTextBuffer* buffer = buffer_.get();
    const gboolean editable = view_.get_editable();
    // Brackets delete and insert in one user action, so the deletion waits and merges with the
    // insertion into one question to the delegate.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete_selection(buffer, TRUE, editable);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, text.data(), static_cast<int>(text.size()), editable);
    gtk_text_buffer_end_user_action(buffer);
    // Settles the waiting deletion now (for example when text is empty) rather than at idle.
    followUp();
}

void TextView::deleteBackward()
{
    g_signal_emit_by_name(view_.gobj(), "backspace");
    // Applies a deletion that the backspace left waiting before this returns.
    followUp();
}

void TextView::insertTextCallback(GtkTextBuffer*, GtkTextIter* location, char* text, int length, gpointer self)
{
    auto* view = static_cast<TextView*>(self);
    // Changes made by perform() and setText come back through here and must not be asked about
    // again.
    if (view->applying_ > 0)
        return;
    view->textWillBeInserted(location, std::string(text, static_cast<std::size_t>(length)));
}

void TextView::deleteRangeCallback(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self)
{
    auto* view = static_cast<TextView*>(self);
    if (view->applying_ > 0)
        return;
    view->rangeWillBeDeleted(start, end);
}

// GTK's own insertion never runs: the change goes in through perform(), or
// not at all. The caller's iterator then points after the inserted text, as
// after GTK's own insertion (at the caret when refused).
void TextView::textWillBeInserted(GtkTextIter* location, const std::string& text)
{
    GtkTextBuffer* buffer = buffer_.get();
    // Keeps the default handler from inserting; the insertion happens only inside perform().
    g_signal_stop_emission_by_name(buffer, "insert-text");
    const int offset = gtk_text_iter_get_offset(location);
    Edit edit{offset, offset, text};
    if (hasWaitingDeletion()) {
        const int start = markOffset(waitingStart_);
        const int end = markOffset(waitingEnd_);
        // An insertion at either edge of the waiting deletion becomes one replacement: with 3..7
        // waiting, typing "x" at 3 asks once to replace 3..7 with "x".
        if (offset == start || offset == end) {
            edit = takeWaitingDeletion();
            edit.replacement = text;
        } else {
            // A right-gravity mark follows the insertion point across the earlier deletion: with
            // 2..5 waiting, an insertion at 8 lands at 5.
            GtkTextMark* at = gtk_text_buffer_create_mark(buffer, nullptr, location, FALSE);
            applyWaitingDeletion();
            edit.start = edit.end = markOffset(at);
            gtk_text_buffer_delete_mark(buffer, at);
        }
    }
    const int caret = perform(edit);
    // The buffer changes have invalidated the caller's iterator; it is rebuilt at the caret
    // offset.
    gtk_text_buffer_get_iter_at_offset(buffer, location, caret);
}

// While the user edits, a deletion waits for an insertion at its place (a
// replacement); otherwise it is asked about at once.
void TextView::rangeWillBeDeleted(GtkTextIter* start, GtkTextIter* end)
{
    GtkTextBuffer* buffer = buffer_.get();
    g_signal_stop_emission_by_name(buffer, "delete-range");
    // Makes from the smaller offset, whichever order GTK passed.
    gtk_text_iter_order(start, end);
    int from = gtk_text_iter_get_offset(start);
    int to = gtk_text_iter_get_offset(end);
    int caret = from;
    if (inUserAction_) {
        if (hasWaitingDeletion()) {
            // These marks keep the new range valid while the earlier deletion is asked about on
            // its own and applied.
            GtkTextMark* first = gtk_text_buffer_create_mark(buffer, nullptr, start, TRUE);
            GtkTextMark* last = gtk_text_buffer_create_mark(buffer, nullptr, end, FALSE);
            applyWaitingDeletion();
            from = markOffset(first);
            to = markOffset(last);
            gtk_text_buffer_delete_mark(buffer, first);
            gtk_text_buffer_delete_mark(buffer, last);
        }
        // The deletion is not asked about yet; it waits for an insertion at its place or for
        // followUp().
        waitWithDeletion(from, to);
        caret = from;
    } else {
        caret = perform({from, to, ""});
    }
    // Callers expect both iterators at the place of the deletion.
    gtk_text_buffer_get_iter_at_offset(buffer, start, caret);
    *end = *start;
}

int TextView::perform(const Edit& edit)
{
    GtkTextBuffer* buffer = buffer_.get();
    // Needed only to turn character offsets into the UTF-16 range the delegate sees.
    const std::string current = text();
    const auto location = platform::utf16OffsetOfCharacter(current, edit.start);
    const platform::TextRange range{location, platform::utf16OffsetOfCharacter(current, edit.end) - location};
    const unsigned long changesBefore = changeCount_;
    bool allowed = true;
    if (delegate_) {
        Asking asking(asking_);
        allowed = delegate_->textViewShouldChangeTextInRange(*this, range, edit.replacement);
    }
    if (!allowed)
        return cursorOffset();

    int start = edit.start;
    int end = edit.end;
    if (changeCount_ != changesBefore) {
        // The delegate set the text itself: the change applies to that text.
        const int length = gtk_text_buffer_get_char_count(buffer);
        start = std::min(start, length);
        // Example: the delegate sets a 4-character text and the edit was 6..9; it becomes 4..4, so
        // the replacement is added at the end.
        end = std::clamp(end, start, length);
    }
    ++applying_;
    GtkTextIter from;
    GtkTextIter to;
    if (start != end) {
        gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
        gtk_text_buffer_get_iter_at_offset(buffer, &to, end);
        gtk_text_buffer_delete(buffer, &from, &to);
    }
    if (!edit.replacement.empty()) {
        // The deletion invalidated the earlier iterator, so it is taken again from the offset.
        gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
        gtk_text_buffer_insert(buffer, &from, edit.replacement.data(), static_cast<int>(edit.replacement.size()));
    }
    --applying_;
    // The caret after the edit: replacing 2..5 with "héllo" (5 characters, 6 bytes) gives 7.
    return start + static_cast<int>(g_utf8_strlen(edit.replacement.data(), static_cast<gssize>(edit.replacement.size())));
}

void TextView::waitWithDeletion(int start, int end)
{
    GtkTextBuffer* buffer = buffer_.get();
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
    gtk_text_buffer_get_iter_at_offset(buffer, &to, end);
    // The start mark has left gravity and the end mark right gravity, so each holds its edge of
    // the range while other text changes around it.
    waitingStart_ = gtk_text_buffer_create_mark(buffer, nullptr, &from, TRUE);
    waitingEnd_ = gtk_text_buffer_create_mark(buffer, nullptr, &to, FALSE);
    // A deletion never waits past the idle callback, even when no insertion follows.
    scheduleFollowUp();
}

TextView::Edit TextView::takeWaitingDeletion()
{
    // Callers check hasWaitingDeletion() first; the nulled pointers are what marks "none waiting".
    Edit edit{markOffset(waitingStart_), markOffset(waitingEnd_), ""};
    gtk_text_buffer_delete_mark(buffer_.get(), waitingStart_);
    gtk_text_buffer_delete_mark(buffer_.get(), waitingEnd_);
    waitingStart_ = waitingEnd_ = nullptr;
    return edit;
}

void TextView::applyWaitingDeletion()
{
    if (hasWaitingDeletion())
        perform(takeWaitingDeletion());
}

void TextView::scheduleFollowUp()
{
    // At most one pending idle source; later requests share it.
    if (followUpSource_.pending())
        return;
    // Before the next input event and before the next frame is drawn.
    followUpSource_ = platform::SourceHandle::idle([this] { followUp(); }, G_PRIORITY_HIGH);
}

void TextView::followUp()
{
    // followUp() is also called directly; the pending idle call is then no longer needed.
    followUpSource_.cancel();
    applyWaitingDeletion();
    if (resignWhenDone_) {
        resignWhenDone_ = false;
        // The focus leaves only after the waiting deletion has been applied.
        ui::resignFirstResponder(view_);
    }
}

void TextView::rootChanged()
{
    focusSignal_.disconnect();
    // Without a root nothing is watched, and focusChanged() sees the view as unfocused.
    if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view_.gobj())))
        focusSignal_ = platform::SignalConnection(root, "notify::focus-widget",
                                                  G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                                                      static_cast<TextView*>(self)->focusChanged();
                                                  }),
                                                  this);
    focusChanged();
}

// Follows the window's focus widget, which stays put while the window itself
// is inactive, so a return to the window is no new editing.
void TextView::focusChanged()
{
    const bool focused = isFirstResponder();
    // Only changes between focused and unfocused matter, so each gain of focus asks the delegate
    // once.
    if (focused == editing_)
        return;
    editing_ = focused;
    if (!focused || !delegate_)
        return;
    bool begin = true;
    {
        Asking asking(asking_);
        begin = delegate_->textViewShouldBeginEditing(*this);
    }
    if (!begin) {
        // Cleared so that the next gain of focus asks the delegate again.
        editing_ = false;
        resignWhenDone_ = true;
        scheduleFollowUp();
    }
}

int TextView::cursorOffset() const
{
    GtkTextIter cursor;
    // Reads the caret from the buffer's insert mark.
    gtk_text_buffer_get_iter_at_mark(buffer_.get(), &cursor, gtk_text_buffer_get_insert(buffer_.get()));
    return gtk_text_iter_get_offset(&cursor);
}

int TextView::markOffset(GtkTextMark* mark) const
{
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_mark(buffer_.get(), &iter, mark);
    return gtk_text_iter_get_offset(&iter);
}

}  // namespace vantelo::ui
