#pragma once

#include "platform/GObjectHandle.h"
#include "platform/SourceHandle.h"
#include "platform/TextUnits.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SceneAdapter.h"
#include "platform/ui/View.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/textview.h>

#include <optional>
#include <string>

typedef struct _GtkTextBuffer GtkTextBuffer;
typedef struct _GtkTextIter GtkTextIter;
typedef struct _GtkTextMark GtkTextMark;

namespace vantelo::ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Asked when the view is about to take the keyboard focus; false keeps
    // it from editing (the focus moves away again).
    virtual bool textViewShouldBeginEditing(TextView& textView);
    // Asked before every insertion and deletion that the user (or anything
    // but setText) makes: replace `range` (UTF-16 code units) of the current
    // text with `replacementText`. False refuses the change. The delegate may
    // set the text itself while it answers; an accepted change then applies
    // to the text as it has become, at the same range cut to its length.
    virtual bool textViewShouldChangeTextInRange(TextView& textView, platform::TextRange range,
                                                 const std::string& replacementText);
};

// How the text is coloured: the current style's normal text colour, its
// dimmed placeholder colour, or a colour of the screen's own.
enum class TextColorStyle { Normal, Placeholder, Custom };

// A multi-line text view of a scene (a GtkTextView) whose delegate rules
// every change. Bind it with scene.adapter<ui::TextView, Gtk::TextView>(id).
//
// GTK replaces a selection by deleting it and then inserting; the delegate is
// asked once for the whole replacement, as a person sees it: a deletion made
// while the user edits waits (until the end of the current event at the
// latest) for an insertion at the same place.
class TextView : public SceneAdapter {
public:
    explicit TextView(Gtk::TextView& view);
    ~TextView() override;

    Gtk::TextView& widget() { return view_; }

    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
    TextViewDelegate* delegate() const { return delegate_; }

    std::string text() const;
    // Replaces the whole text from code; the delegate is not asked. The caret
    // goes to the end.
    void setText(const std::string& text);

    // UIColor's lightGrayColor is the placeholder colour of the current style
    // and blackColor its normal text colour, so the text stays readable in
    // dark style; any other colour is used as it is.
    void setTextColor(const Color& color);
    std::optional<Color> textColor() const { return textColor_; }
    TextColorStyle textColorStyle() const { return textColorStyle_; }

    // The selection, or the caret when its length is 0, in UTF-16 code units.
    platform::TextRange selectedRange() const;
    void setSelectedRange(platform::TextRange range);

    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }

    bool isFirstResponder() const { return ui::isFirstResponder(view_); }
    bool becomeFirstResponder();
    // While the delegate is being asked, the focus moves once the change has
    // been applied.
    bool resignFirstResponder();

    // Typing as a person does: the text replaces the selection at the caret
    // (a newline is the Return key). The view's own typing path, the delegate
    // asked once.
    void insertText(const std::string& text);
    // The Backspace key.
    void deleteBackward();

private:
    struct Edit {
        int start = 0;  // character offsets
        int end = 0;
        std::string replacement;
    };

    static void insertTextCallback(GtkTextBuffer* buffer, GtkTextIter* location, char* text, int length,
                                   gpointer self);
    static void deleteRangeCallback(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end, gpointer self);

    void textWillBeInserted(GtkTextIter* location, const std::string& text);
    void rangeWillBeDeleted(GtkTextIter* start, GtkTextIter* end);
    // Asks the delegate and applies the edit when allowed; the caret's
    // character offset afterwards.
    int perform(const Edit& edit);

    bool hasWaitingDeletion() const { return waitingStart_ != nullptr; }
    void waitWithDeletion(int start, int end);
    Edit takeWaitingDeletion();
    void applyWaitingDeletion();
    void scheduleFollowUp();
    void followUp();

    void rootChanged();
    void focusChanged();

    int cursorOffset() const;
    int markOffset(GtkTextMark* mark) const;

    Gtk::TextView& view_;
    platform::GObjectHandle<GtkTextBuffer> buffer_;
    std::vector<platform::SignalConnection> bufferSignals_;
    platform::SignalConnection rootSignal_;
    platform::SignalConnection focusSignal_;
    TextViewDelegate* delegate_ = nullptr;

    int applying_ = 0;   // our own changes and setText pass unasked
    int asking_ = 0;     // the delegate is being asked
    bool inUserAction_ = false;
    unsigned long changeCount_ = 0;
    GtkTextMark* waitingStart_ = nullptr;
    GtkTextMark* waitingEnd_ = nullptr;
    bool resignWhenDone_ = false;
    platform::SourceHandle followUpSource_;
    bool editing_ = false;

    std::optional<Color> textColor_;
    TextColorStyle textColorStyle_ = TextColorStyle::Normal;
    Glib::RefPtr<Gtk::CssProvider> customColor_;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

}  // namespace vantelo::ui
