#pragma once

#include "events/model/Event.h"
#include "events/screens/AddNewEventControllerDelegate.h"
#include "platform/Image.h"
#include "platform/TextUnits.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/StaticTableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantelo {

// The new-event form: a static table with the title, the address and the
// category (section 0), the start and end times, each a row with its picker
// opening below it (section 1), the description with its grey placeholder,
// and a photo from the camera or the pictures. Post checks the form, stores
// the photo, appends the event to the store and tells the delegate, which
// closes the form.
class AddNewEventController : public ui::ViewController,
                              public ui::StaticTableViewDelegate,
                              public ui::TextViewDelegate,
                              public ui::TextFieldDelegate,
                              public ui::ImagePickerControllerDelegate,
                              public ui::PickerViewDataSource,
                              public ui::PickerViewDelegate {
public:
    // Set by the list on "toAddNewEvent"; told about each posted event.
    std::shared_ptr<AddNewEventControllerDelegate> delegate;
    // Written by the post, from the controls, then read to build the event.
    std::optional<std::string> newTitle;
    std::optional<std::string> newAddress;
    std::optional<Date> newStartTime;
    std::optional<Date> newEndTime;
    std::optional<std::string> newDescription;
    // The picture of the last finished pick (empty when it held none).
    platform::Image tempImage;
    platform::Image newImage;  // nothing sets or reads it
    // The posted event's photo: "question_mark.png" or the stored file's path.
    std::optional<std::string> newImageURL;
    // The category chosen last in the picker; the post reads the picker itself.
    std::optional<std::string> newCategory;

    // Outlets: absent until the scene loads.
    ui::BarButtonItem* PostButton = nullptr;
    ui::TextField* titleText = nullptr;
    ui::TextField* addressText = nullptr;
    ui::PickerView* categoryPicker = nullptr;
    Gtk::Label* startTimeDetail = nullptr;      // section 1, row 0
    ui::DatePicker* startTimePicker = nullptr;  // section 1, row 1
    Gtk::Label* endTimeDetail = nullptr;        // section 1, row 2
    ui::DatePicker* endTimePicker = nullptr;    // section 1, row 3
    ui::TextView* descriptionText = nullptr;
    ui::ImageView* imageView = nullptr;
    // The form's own table, as a table screen has it.
    ui::StaticTableView* tableView = nullptr;

    std::shared_ptr<ui::ImagePickerController> imagePicker;
    // Absent until the view loads. Whether the last picker opened was the
    // camera's, which decides the album save.
    std::optional<bool> newImageChecker;
    // Absent until the view loads; true from the first finished pick on.
    std::optional<bool> hasImageFlag;
    const std::vector<std::string> categories{"Art", "Culture", "Dance", "Food", "Music", "Other", "Show"};
    bool startTimePickerHidden = true;
    bool endTimePickerHidden = true;

    void viewDidLoad() override;

    std::int64_t numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    std::int64_t numberOfRowsInComponent(ui::PickerView& pickerView, std::int64_t component) override;
    std::optional<std::string> titleForRow(ui::PickerView& pickerView, std::int64_t row,
                                           std::int64_t component) override;
    void didSelectRow(ui::PickerView& pickerView, std::int64_t row, std::int64_t component) override;
    void updateLabel();

    void startTimePickerChanged();
    void endTimePickerChanged();

    void didSelectRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath) override;
    void toggleStartTimePicker();
    void toggleEndTimePicker();
    void startTimePickerValue(ui::DatePicker& sender);
    void endTimePickerValue(ui::DatePicker& sender);

    void descriptionPlaceholder(ui::TextView& textView, const std::string& placeholderText);
    void descriptionRemovePlaceholder(ui::TextView& textView);
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    // The caret to the start, once the current event has been handled.
    void moveCursorToStart(ui::TextView& textView);
    bool textViewShouldChangeTextInRange(ui::TextView& textView, platform::TextRange range,
                                         const std::string& replacementText) override;
    void addDoneButtonOnKeyboard();
    bool textFieldShouldReturn(ui::TextField& textField) override;

    void takePhoto(const ui::Sender& sender);
    void cameraRoll(const ui::Sender& sender);
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                           const ui::ImagePickerMediaInfo& info) override;
    void imageDidFinishSavingWithError(const platform::Image& image,
                                       const std::optional<platform::PhotoAlbumError>& error);
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    void PostButtonPressed(const ui::Sender& sender);

protected:
    void connectOutlets(ui::Scene& scene) override;
};

}  // namespace vantelo
