/*
 * Tests the text adapters over GTK widgets against delegates that record and decide. Recorder logs
 * every change the text view asks about, with its UTF-16 range, its replacement and the text at
 * that moment, and may refuse through its rule. DescriptionField drives the real description rule
 * and its placeholder. Each test binds the adapters from the form scene before a ScreenHost shows
 * it, sets a delegate, then edits from code or through raw GTK buffer calls. It checks the asks,
 * text, caret and focus, calling settle() wherever the code under test posts work to the main
 * queue.
 */
#include "platform/ScreenTesting.h"

#include "events/model/DescriptionRule.h"
#include "platform/MainQueue.h"
#include "platform/ui/Scene.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

using platform::TextRange;

// A title entry, a description text view and a button. The button gives focus somewhere to go when
// it leaves the text view. Each field sits in its own list row, so a test can see which row keeps
// the keyboard.
constexpr const char* formScene = R"(<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
    <child>
      <object class="GtkListBox" id="table">
        <child>
          <object class="GtkListBoxRow" id="titleRow">
            <child><object class="GtkEntry" id="titleText"/></child>
          </object>
        </child>
        <child>
          <object class="GtkListBoxRow" id="descriptionRow">
            <child><object class="GtkTextView" id="descriptionText"/></child>
          </object>
        </child>
      </object>
    </child>
    <child><object class="GtkButton" id="otherButton"><property name="label">Other</property></object></child>
  </object>
</interface>)";

// One ask from the text view: the range to replace, the replacement, and the whole text as it
// stood before the change.
struct Ask {
    TextRange range;
    std::string replacement;
    std::string textWhenAsked;

    friend bool operator==(const Ask&, const Ask&) = default;
};

// Lets gtest print an Ask when a comparison of asks fails.
std::ostream& operator<<(std::ostream& out, const Ask& ask)
{
    return out << "{(" << ask.range.location << "," << ask.range.length << "), \"" << ask.replacement << "\", \""
               << ask.textWhenAsked << "\"}";
}

// Delegate that records. When rule is empty, every change is allowed. Begin-editing asks are
// counted and answered with allowBegin. Each returning field is stored and then made to resign.
class Recorder : public ui::TextViewDelegate, public ui::TextFieldDelegate {
public:
    std::vector<Ask> asks;
    std::function<bool(ui::TextView&, TextRange, const std::string&)> rule;
    int beginAsks = 0;
    bool allowBegin = true;
    std::vector<ui::TextField*> returns;

    bool textViewShouldBeginEditing(ui::TextView&) override
    {
        ++beginAsks;
        return allowBegin;
    }
    bool textViewShouldChangeTextInRange(ui::TextView& view, TextRange range, const std::string& text) override
    {
        // The text is read before anything is applied, so textWhenAsked holds the text that the
        // range refers to.
        asks.push_back({range, text, view.text()});
        return rule ? rule(view, range, text) : true;
    }
    bool textFieldShouldReturn(ui::TextField& field) override
    {
        returns.push_back(&field);
        field.resignFirstResponder();
        return true;
    }
};

// The new-event form's description field, as its screen will run it.
class DescriptionField : public ui::TextViewDelegate {
public:
    // The delegate is set before the placeholder is shown. Text set from code is not asked about,
    // so showing the placeholder never reaches the rule.
    explicit DescriptionField(ui::TextView& view) : view_(view)
    {
        view_.setDelegate(this);
        showPlaceholder();
    }

    bool textViewShouldBeginEditing(ui::TextView& view) override
    {
        // The caret is moved only while the placeholder is shown, and only after the current
        // event, because moveCursorToStart posts the move.
        if (showsDescriptionPlaceholder(view.text()))
            moveCursorToStart();
        return true;
    }

    bool textViewShouldChangeTextInRange(ui::TextView& view, TextRange range, const std::string& text) override
    {
        // descriptionChange decides from the text before the change. The flags are then applied in
        // a fixed order: resign, placeholder, caret, clearing.
        const DescriptionChange change = descriptionChange(view.text(), range, text);
        if (change.resignFirstResponder)
            view.resignFirstResponder();
        if (change.showPlaceholder)
            showPlaceholder();
        if (change.moveCursorToStart)
            moveCursorToStart();
        // The placeholder is cleared here and the change is still allowed. The typed text then
        // lands in an empty view, so typing H over the placeholder gives H. setText is not asked
        // about, so the callback does not call itself again.
        if (change.removePlaceholder) {
            view.setTextColor(ui::Color::blackColor());
            ui::setAlpha(view.widget(), 1.0);
            view.setText("");
        }
        return change.allowChange;
    }

private:
    void showPlaceholder()
    {
        view_.setTextColor(ui::Color::lightGrayColor());
        view_.setText(std::string(descriptionPlaceholderText));
    }
    void moveCursorToStart()
    {
        ui::TextView* view = &view_;
        // The view is captured by pointer, so it must outlive the posted call. Posting lets the
        // caret move after GTK has finished placing it for the current event.
        platform::dispatchMainAsync([view] { view->setSelectedRange({0, 0}); });
    }

    ui::TextView& view_;
};

class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_shared<ui::ViewController>();
        controller->setSceneXml(formScene);
        // Bound as a screen binds them: when the scene loads, before it is
        // in a window.
        ui::Scene& scene = controller->scene();
        textView = &scene.adapter<ui::TextView, Gtk::TextView>("descriptionText");
        textField = &scene.adapter<ui::TextField, Gtk::Entry>("titleText");
        otherButton = scene.widget<Gtk::Button>("otherButton");
        descriptionRow = scene.widget<Gtk::ListBoxRow>("descriptionRow");
        host = std::make_unique<ScreenHost>(controller);
    }

    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ScreenHost> host;
    ui::TextView* textView = nullptr;
    ui::TextField* textField = nullptr;
    Gtk::Button* otherButton = nullptr;
    Gtk::ListBoxRow* descriptionRow = nullptr;
    Recorder recorder;
};

// The emoji takes units 1 and 2. After setText the caret is at 4. Insert c asks {4,0}. The
// backspace then asks {4,1} on "a…bc". Typing x over {1,2} gives "axb". Deleting {0,3} empties the
// view.
TEST_F(TextInputTest, AsksOnceBeforeEachChangeWithUtf16Ranges)
{
    textView->setDelegate(&recorder);
    textView->setText("a\xF0\x9F\x98\x80" "b");  // a, an emoji, b: four UTF-16 units
    EXPECT_TRUE(recorder.asks.empty()) << "text set from code is not asked about";
    EXPECT_EQ(textView->selectedRange(), (TextRange{4, 0})) << "setting the text puts the caret at the end";

    textView->insertText("c");
    textView->deleteBackward();
    textView->setSelectedRange({1, 2});
    EXPECT_EQ(textView->selectedRange(), (TextRange{1, 2}));
    // A selection of two units typed over is reported as one replacement, not as a deletion
    // followed by an insertion.
    textView->insertText("x");  // typed over the selected emoji: one replacement
    textView->setSelectedRange({0, 3});
    textView->deleteBackward();

    const std::vector<Ask> expected = {
        {{4, 0}, "c", "a\xF0\x9F\x98\x80" "b"},
        {{4, 1}, "", "a\xF0\x9F\x98\x80" "bc"},
        {{1, 2}, "x", "a\xF0\x9F\x98\x80" "b"},
        {{0, 3}, "", "axb"},
    };
    EXPECT_EQ(recorder.asks, expected);
    EXPECT_EQ(textView->text(), "");
}

// Raw buffer calls copy what GTK's own key handling does, so the merging is tested on GTK's path
// rather than on the adapter's insertText.
TEST_F(TextInputTest, GtksOwnTypingOverALongSelectionIsOneReplacement)
{
    textView->setDelegate(&recorder);
    textView->setText("Hello world");
    textView->setSelectedRange({6, 5});
    // What GtkTextView does when a key is typed over a selection of more than
    // one character: the deletion and the insertion in two user actions.
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView->widget().gobj());
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
    gtk_text_buffer_end_user_action(buffer);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "W", 1, TRUE);
    gtk_text_buffer_end_user_action(buffer);
    settle();

    ASSERT_EQ(recorder.asks.size(), 1u);
    // The two user actions become one ask. It uses the range selected before the deletion and the
    // text before either step.
    EXPECT_EQ(recorder.asks[0], (Ask{{6, 5}, "W", "Hello world"}));
    EXPECT_EQ(textView->text(), "Hello W");
}

TEST_F(TextInputTest, RefusedChangesLeaveTextAndCaretAlone)
{
    textView->setDelegate(&recorder);
    // Every ask is refused, yet each one is still recorded. That gives four asks: insert at {2,0},
    // backspace over {1,1}, typing over {0,4}, and backspace over {0,4}.
    recorder.rule = [](ui::TextView&, TextRange, const std::string&) { return false; };
    textView->setText("keep");
    textView->setSelectedRange({2, 0});

    textView->insertText("z");
    textView->deleteBackward();
    textView->setSelectedRange({0, 4});
    textView->insertText("new");
    textView->deleteBackward();

    // Read before the main loop runs again: a text view loses its selection
    // when another program takes the primary selection.
    EXPECT_EQ(recorder.asks.size(), 4u);
    EXPECT_EQ(textView->text(), "keep");
    // A refused typing leaves the selection as it was, {0,4}, and does not collapse it to a caret.
    EXPECT_EQ(textView->selectedRange(), (TextRange{0, 4}));
}

TEST_F(TextInputTest, TheDescriptionRuleRunsWithItsPlaceholder)
{
    // Building the field shows the placeholder at once, before any focus.
    DescriptionField description(*textView);
    EXPECT_EQ(textView->text(), "Description");
    EXPECT_EQ(textView->textColorStyle(), ui::TextColorStyle::Placeholder);
    EXPECT_TRUE(textView->widget().has_css_class("placeholder-text"));

    // Beginning to edit the placeholder puts the caret at the start, after
    // the current event.
    ASSERT_TRUE(textView->becomeFirstResponder());
    // Right after focus, the caret is still where setText left it, at the end of the eleven units,
    // until the posted move runs.
    EXPECT_EQ(textView->selectedRange(), (TextRange{11, 0}));
    settle();
    EXPECT_EQ(textView->selectedRange(), (TextRange{0, 0}));

    textView->deleteBackward();  // nothing before the caret: GTK asks nothing
    textView->setSelectedRange({11, 0});
    textView->deleteBackward();  // a deletion in the placeholder is refused
    EXPECT_EQ(textView->text(), "Description");

    textView->insertText("H");
    EXPECT_EQ(textView->text(), "H");
    EXPECT_EQ(textView->textColorStyle(), ui::TextColorStyle::Normal);
    EXPECT_FALSE(textView->widget().has_css_class("placeholder-text"));
    textView->insertText("i");
    textView->deleteBackward();
    EXPECT_EQ(textView->text(), "H");
    // With only H left, the rule shows the placeholder again and posts the caret back to 0. The
    // settle() below lets that move happen.
    textView->deleteBackward();  // would leave nothing: the placeholder is back
    EXPECT_EQ(textView->text(), "Description");
    EXPECT_EQ(textView->textColorStyle(), ui::TextColorStyle::Placeholder);
    settle();
    EXPECT_EQ(textView->selectedRange(), (TextRange{0, 0}));

    // Done in the placeholder: the keyboard goes, the newline stays, in black.
    textView->insertText("\n");
    settle();
    EXPECT_EQ(textView->text(), "\n");
    EXPECT_EQ(textView->textColorStyle(), ui::TextColorStyle::Normal);
    EXPECT_FALSE(textView->isFirstResponder());
    // Resigning moves focus to the enclosing list row, not out of the form.
    EXPECT_TRUE(ui::isFirstResponder(*descriptionRow)) << "the keyboard keeps its place in the form";
}

// A second becomeFirstResponder while the view already has focus does not ask again. A refusal
// returns false.
TEST_F(TextInputTest, BeginEditingIsAskedOncePerFocusAndMayBeRefused)
{
    textView->setDelegate(&recorder);
    EXPECT_TRUE(textView->becomeFirstResponder());
    EXPECT_TRUE(textView->becomeFirstResponder());
    EXPECT_EQ(recorder.beginAsks, 1);

    otherButton->grab_focus();
    EXPECT_FALSE(textView->isFirstResponder());
    recorder.allowBegin = false;
    EXPECT_FALSE(textView->becomeFirstResponder());
    EXPECT_EQ(recorder.beginAsks, 2);
    settle();
    EXPECT_FALSE(textView->isFirstResponder());

    // A click moves the focus in by itself; the refusal moves it out again.
    textView->widget().grab_focus();
    settle();
    EXPECT_EQ(recorder.beginAsks, 3);
    EXPECT_FALSE(textView->isFirstResponder());
}

TEST_F(TextInputTest, ReturnInATextFieldTellsItsDelegate)
{
    textField->setDelegate(&recorder);
    textField->setReturnKeyType(ui::ReturnKeyType::Done);
    EXPECT_EQ(textField->text(), "");
    ASSERT_TRUE(textField->becomeFirstResponder());
    textField->setText("Picnic");

    // Emitting activate stands for pressing Return in the entry. The recorder's
    // textFieldShouldReturn resigns the field, and the entry's text is kept.
    g_signal_emit_by_name(textField->widget().gobj(), "activate");

    ASSERT_EQ(recorder.returns.size(), 1u);
    EXPECT_EQ(recorder.returns[0], textField);
    EXPECT_FALSE(textField->isFirstResponder());
    EXPECT_EQ(textField->text(), "Picnic");
    EXPECT_EQ(textField->returnKeyType(), ui::ReturnKeyType::Done);
}

}  // namespace
}  // namespace vantelo::testing
