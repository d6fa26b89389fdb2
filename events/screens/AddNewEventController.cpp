/*
 * Runs the new-event form. connectOutlets stores plain pointers to the scene's widgets and wires
 * their signals, and every later method dereferences those pointers unchecked, so it has to run
 * before viewDidLoad. viewDidLoad seeds a 12:00 to 13:00 span, shows the grey description
 * placeholder and registers the delegates. The time rows open and close their inline pickers
 * through the shared helpers, always with section 1. Each picker change rewrites its detail label.
 * The post runs the posting checks, copies the controls into the new* fields, stores the photo or
 * falls back to question_mark.png, appends the event to eventList() and tells the delegate.
 */
#include "events/screens/AddNewEventController.h"

#include "events/model/DescriptionRule.h"
#include "events/model/EventStore.h"
#include "events/model/ImageFiles.h"
#include "events/model/PostingChecks.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/InlineTimePickers.h"
#include "events/screens/PhotoPicking.h"
#include "platform/MainQueue.h"

#include <gtkmm/entry.h>
#include <gtkmm/picture.h>
#include <gtkmm/textview.h>

namespace vantelo {

namespace {

// The table section that holds the two time rows and their pickers, passed to every inline-picker
// helper so they all fold the same rows.
constexpr std::int64_t timeSection = 1;

// One copy of the placeholder text, written back into the description whenever an edit asks for
// the placeholder again.
const std::string placeholder(descriptionPlaceholderText);

}  // namespace

void AddNewEventController::connectOutlets(ui::Scene& scene)
{
    PostButton = &scene.barButtonItem("PostButton");
    titleText = &scene.adapter<ui::TextField, Gtk::Entry>("titleText");
    addressText = &scene.adapter<ui::TextField, Gtk::Entry>("addressText");
    categoryPicker = &scene.pickerView("categoryPicker");
    startTimeDetail = scene.widget<Gtk::Label>("startTimeDetail");
    startTimePicker = &scene.adapter<ui::DatePicker, Gtk::Box>("startTimePicker");
    endTimeDetail = scene.widget<Gtk::Label>("endTimeDetail");
    endTimePicker = &scene.adapter<ui::DatePicker, Gtk::Box>("endTimePicker");
    descriptionText = &scene.adapter<ui::TextView, Gtk::TextView>("descriptionText");
    imageView = &scene.adapter<ui::ImageView, Gtk::Picture>("imageView");
    tableView = &scene.adapter<ui::StaticTableView, Gtk::Widget>("tableView");

    startTimePicker->setAccessibilityLabel("Start time");
    endTimePicker->setAccessibilityLabel("End time");
    categoryPicker->setAccessibilityLabel("Category");

    // What the scene connects: the table's delegate, the category picker's
    // data source and the actions of the controls.
    tableView->setDelegate(this);
    categoryPicker->setDataSource(this);
    // Picker changes go through the same Changed methods that viewDidLoad calls, so each detail
    // label follows its picker's date.
    startTimePicker->signalValueChanged().connect(sigc::mem_fun(*this, &AddNewEventController::startTimePickerValue));
    endTimePicker->signalValueChanged().connect(sigc::mem_fun(*this, &AddNewEventController::endTimePickerValue));
    Gtk::Widget* post = &PostButton->button();
    // The sender handed to the action is the bar item's underlying button, captured once here.
    PostButton->signalClicked().connect([this, post] { PostButtonPressed(ui::Sender(post)); });
    auto* takePhotoButton = scene.widget<Gtk::Button>("takePhotoButton");
    takePhotoButton->signal_clicked().connect(
        [this, takePhotoButton] { takePhoto(ui::Sender(static_cast<Gtk::Widget*>(takePhotoButton))); });
    auto* cameraRollButton = scene.widget<Gtk::Button>("cameraRollButton");
    cameraRollButton->signal_clicked().connect(
        [this, cameraRollButton] { cameraRoll(ui::Sender(static_cast<Gtk::Widget*>(cameraRollButton))); });
}

void AddNewEventController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    PostButton->setTintColor(ui::Color::whiteColor());
    // Both dates lie on makeTime's reference day, so their times of day compare directly. The
    // Changed calls below then fill the detail labels from these dates.
    startTimePicker->setDate(makeTime(12, 0));
    endTimePicker->setDate(makeTime(13, 0));
    startTimePickerChanged();
    endTimePickerChanged();
    // The description starts grey with the placeholder text; textViewShouldChangeTextInRange swaps
    // it out on the first real edit.
    descriptionPlaceholder(*descriptionText, placeholder);
    descriptionText->setDelegate(this);
    descriptionText->setReturnKeyType(ui::ReturnKeyType::Done);
    titleText->setDelegate(this);
    addressText->setDelegate(this);
    titleText->setReturnKeyType(ui::ReturnKeyType::Done);
    addressText->setReturnKeyType(ui::ReturnKeyType::Done);
    categoryPicker->setDelegate(this);
    // Both flags are read later with value_or(false), so setting them false here gives the same
    // result as leaving them absent.
    newImageChecker = false;
    hasImageFlag = false;
    addDoneButtonOnKeyboard();
    // Looking for a camera can take a while: start now, so that the camera
    // button answers at once.
    ui::ImagePickerController::prepareSourceType(ui::ImagePickerSourceType::Camera);
}

// Category picker.

std::int64_t AddNewEventController::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

std::int64_t AddNewEventController::numberOfRowsInComponent(ui::PickerView&, std::int64_t)
{
    return static_cast<std::int64_t>(categories.size());
}

std::optional<std::string> AddNewEventController::titleForRow(ui::PickerView&, std::int64_t row, std::int64_t)
{
    // Rows outside 0 to 6 get no title instead of indexing past the list.
    if (row < 0 || row >= static_cast<std::int64_t>(categories.size()))
        return std::nullopt;
    return categories[static_cast<std::size_t>(row)];
}

void AddNewEventController::didSelectRow(ui::PickerView&, std::int64_t, std::int64_t) { updateLabel(); }

void AddNewEventController::updateLabel()
{
    // Reads the picker's current row instead of the row that was passed in; a row out of range
    // leaves newCategory as it was.
    const std::int64_t row = categoryPicker->selectedRowInComponent(0);
    if (row >= 0 && row < static_cast<std::int64_t>(categories.size()))
        newCategory = categories[static_cast<std::size_t>(row)];
}

// Time rows and their pickers.

void AddNewEventController::startTimePickerChanged()
{
    // For 12:00 in en_US this shows 12:00 PM, with a narrow no-break space before PM.
    startTimeDetail->set_text(shortTimeText(startTimePicker->date()));
}

void AddNewEventController::endTimePickerChanged()
{
    endTimeDetail->set_text(shortTimeText(endTimePicker->date()));
}

void AddNewEventController::startTimePickerValue(ui::DatePicker&) { startTimePickerChanged(); }

void AddNewEventController::endTimePickerValue(ui::DatePicker&) { endTimePickerChanged(); }

void AddNewEventController::didSelectRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath)
{
    tapRowWithInlinePickers(*this, table, indexPath, timeSection);
}

double AddNewEventController::heightForRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath)
{
    // A folded picker row gets height 0 instead of being removed, so the row indexes of section 1
    // (pickers at rows 1 and 3) never shift.
    if (isClosedPickerRow(indexPath, timeSection, startTimePickerHidden, endTimePickerHidden))
        return 0.0;
    return ui::StaticTableViewDelegate::heightForRowAtIndexPath(table, indexPath);
}

void AddNewEventController::toggleStartTimePicker()
{
    // The flag flips before pickerRowsChanged, which is given both flags to lay out the rows
    // again.
    startTimePickerHidden = !startTimePickerHidden;
    pickerRowsChanged(*tableView, timeSection, startTimePickerHidden, endTimePickerHidden);
}

void AddNewEventController::toggleEndTimePicker()
{
    endTimePickerHidden = !endTimePickerHidden;
    pickerRowsChanged(*tableView, timeSection, startTimePickerHidden, endTimePickerHidden);
}

// Description and text fields.

void AddNewEventController::descriptionPlaceholder(ui::TextView& textView, const std::string& placeholderText)
{
    textView.setTextColor(ui::Color::lightGrayColor());
    textView.setText(placeholderText);
}

void AddNewEventController::descriptionRemovePlaceholder(ui::TextView& textView)
{
    // Black text at full opacity for the user's own writing; the caller clears the placeholder
    // text itself.
    textView.setTextColor(ui::Color::blackColor());
    ui::setAlpha(textView.widget(), 1.0);
}

bool AddNewEventController::textViewShouldBeginEditing(ui::TextView& textView)
{
    // Only the description moves the caret, and only while it shows the placeholder, so typing
    // starts before the grey text and not inside it.
    if (&textView == descriptionText && showsDescriptionPlaceholder(textView.text()))
        moveCursorToStart(textView);
    return true;
}

void AddNewEventController::moveCursorToStart(ui::TextView& textView)
{
    // The block keeps the form, and with it the scene's text view, until it
    // has run.
    auto self = shared_from_this();
    ui::TextView* view = &textView;
    // The range {0, 0} puts the caret before the first character with nothing selected.
    platform::dispatchMainAsync([self, view] { view->setSelectedRange({0, 0}); });
}

bool AddNewEventController::textViewShouldChangeTextInRange(ui::TextView& textView, platform::TextRange range,
                                                            const std::string& replacementText)
{
    // descriptionChange decides everything from the current text, the range and the replacement;
    // this method only carries out its flags in order.
    const DescriptionChange change = descriptionChange(textView.text(), range, replacementText);
    if (change.resignFirstResponder)
        textView.resignFirstResponder();
    // Restoring the placeholder writes the text directly, so the edit itself is always rejected.
    if (change.showPlaceholder) {
        descriptionPlaceholder(textView, placeholder);
        if (change.moveCursorToStart)
            moveCursorToStart(textView);
        return false;
    }
    // Other text views get every remaining edit allowed; only the description clears its
    // placeholder.
    if (&textView != descriptionText)
        return true;
    // The placeholder is wiped before the edit is allowed, so the typed text lands in an empty
    // black view and not after the grey text.
    if (change.removePlaceholder) {
        descriptionRemovePlaceholder(textView);
        textView.setText("");
    }
    return change.allowChange;
}

void AddNewEventController::addDoneButtonOnKeyboard() {}

bool AddNewEventController::textFieldShouldReturn(ui::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}

// Photo.

void AddNewEventController::takePhoto(const ui::Sender&)
{
    using Source = ui::ImagePickerSourceType;
    // The source is remembered only when a picker actually opened, so a later finished pick knows
    // whether it came from the camera.
    if (openPhotoPicker(*this, *this, imagePicker, Source::Camera, Source::Camera))
        newImageChecker = true;
}

void AddNewEventController::cameraRoll(const ui::Sender&)
{
    using Source = ui::ImagePickerSourceType;
    if (openPhotoPicker(*this, *this, imagePicker, Source::SavedPhotosAlbum, Source::PhotoLibrary))
        newImageChecker = false;
}

void AddNewEventController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                              const ui::ImagePickerMediaInfo& info)
{
    // Stays true after any later cancel, so the post stores whatever the image view shows.
    hasImageFlag = true;
    picker.dismissAnimated(true);
    tempImage = info.originalImage;
    imageView->setImage(tempImage);
    // Only after a camera pick, as recorded when that picker opened.
    if (newImageChecker.value_or(false))
        keepCameraPhoto(*this, tempImage);
}

void AddNewEventController::imageDidFinishSavingWithError(const platform::Image&,
                                                          const std::optional<platform::PhotoAlbumError>& error)
{
    // Only a failed save raises the alert; a successful save stays silent.
    if (error)
        presentAlert(saveFailedAlert(), true);
}

void AddNewEventController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissAnimated(true);
}

// Posting.

void AddNewEventController::PostButtonPressed(const ui::Sender&)
{
    const PostingForm form{titleText->text(), addressText->text(), descriptionText->text(), startTimePicker->date(),
                           endTimePicker->date()};
    // The first failing check's title and message become a one-button alert, and nothing is stored
    // or posted.
    if (const std::optional<PostingAlert> failed = failedPostingCheck(form)) {
        auto alert = ui::AlertController::create(std::string(failed->title), std::string(failed->message));
        alert->addAction({"Ok", ui::AlertActionStyle::Default, {}});
        presentAlert(alert, true);
        return;
    }

    // From here every check has passed, so these fields are set and are dereferenced unchecked
    // below.
    newTitle = titleText->text();
    newAddress = addressText->text();
    newStartTime = startTimePicker->date();
    newEndTime = endTimePicker->date();
    newDescription = descriptionText->text();

    // Without a finished pick the event gets the stock image name question_mark.png.
    if (!hasImageFlag.value_or(false)) {
        newImageURL = "question_mark.png";
    } else {
        // A picked photo that could not be stored still posts the event, as
        // one without a photo: never with the photo of an earlier post.
        newImageURL = storePhotoFile(*newTitle, imageView->image()).value_or("question_mark.png");
    }

    EventRef event = makeEvent();
    event->title = *newTitle;
    event->address = *newAddress;
    event->startTime = newStartTime;
    event->endTime = newEndTime;
    event->description = *newDescription;
    event->photolink = *newImageURL;
    // The index is the list's size before the push, so it equals the event's position: with the
    // eight sample events it gets 8.
    event->index = static_cast<std::int64_t>(eventList().size());
    // The picker always stands on one of the categories once it has rows.
    categoryPicker->layoutIfNeeded();
    const std::int64_t row = categoryPicker->selectedRowInComponent(0);
    // A row out of range falls back to index 0, which is Art.
    event->type = categories.at(row >= 0 && row < static_cast<std::int64_t>(categories.size())
                                    ? static_cast<std::size_t>(row)
                                    : 0);
    eventList().push_back(event);

    // The delegate usually closes the form; it stays alive until this ends.
    auto self = shared_from_this();
    // Without a delegate the event is still in the store, but nothing closes the form.
    if (delegate)
        delegate->didPostEvent(*this, event);
}

}  // namespace vantelo
