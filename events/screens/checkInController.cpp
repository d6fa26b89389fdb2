/*
 * Drives the check-in screen. Outlets are wired when the scene loads, and the photo buttons open a
 * picker through openPhotoPicker with this controller as its delegate. A finished pick is shown
 * and, after a camera pick, saved to the album. A check-in, by checkIn or by the backToDetails
 * segue, stores the shown photo and appends a comment to the store's event at currentEvent's
 * index. On the segue it also counts one more person and hands that event to the new details
 * screen.
 */
#include "events/screens/checkInController.h"

#include "events/model/EventStore.h"
#include "events/model/ImageFiles.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/PhotoPicking.h"
#include "platform/Log.h"

#include <gtkmm/entry.h>
#include <gtkmm/picture.h>

#include <fmt/format.h>

namespace vantelo {

namespace {

// The event of the store at that position, or none.
EventRef storeEventAt(std::int64_t index)
{
    // Both bounds are checked in signed 64 bits: with three events, -1 and 3 give null, while 0 to
    // 2 give the event.
    const auto& store = eventList();
    if (index < 0 || index >= static_cast<std::int64_t>(store.size()))
        return nullptr;
    return store[static_cast<std::size_t>(index)];
}

}  // namespace

void checkInController::connectOutlets(ui::Scene& scene)
{
    checkInButton = &scene.barButtonItem("checkInButton");
    imageView = &scene.adapter<ui::ImageView, Gtk::Picture>("imageView");
    deleteButton = scene.widget<Gtk::Button>("deleteButton");
    takePhotoButton = scene.widget<Gtk::Button>("takePhotoButton");
    cameraRollButton = scene.widget<Gtk::Button>("cameraRollButton");
    commentField = &scene.adapter<ui::TextField, Gtk::Entry>("commentField");

    // Senders carry the button as a plain widget. The lambdas read the member pointers set just
    // above.
    auto sentBy = [](Gtk::Button* button) { return ui::Sender(static_cast<Gtk::Widget*>(button)); };
    takePhotoButton->signal_clicked().connect([this, sentBy] { takePicture(sentBy(takePhotoButton)); });
    cameraRollButton->signal_clicked().connect([this, sentBy] { chooseCameraRoll(sentBy(cameraRollButton)); });
    deleteButton->signal_clicked().connect([this, sentBy] { deletePhoto(sentBy(deleteButton)); });
}

void checkInController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Gives the optional a value. Before this runs, the pick handler treats it as false.
    newImageChecker = false;
    // Looking for a camera can take a while: start now, so that the camera
    // button answers at once.
    ui::ImagePickerController::prepareSourceType(ui::ImagePickerSourceType::Camera);
}

void checkInController::takePicture(const ui::Sender&)
{
    using Source = ui::ImagePickerSourceType;
    if (openPhotoPicker(*this, *this, imagePicker, Source::Camera, Source::Camera))
        newImageChecker = true;
}

void checkInController::chooseCameraRoll(const ui::Sender&)
{
    using Source = ui::ImagePickerSourceType;
    // Availability is tested for the saved-photos album while the library is shown. Picks made
    // from here are not saved to the album again.
    if (openPhotoPicker(*this, *this, imagePicker, Source::SavedPhotosAlbum, Source::PhotoLibrary))
        newImageChecker = false;
}

void checkInController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                          const ui::ImagePickerMediaInfo& info)
{
    picker.dismissAnimated(true);
    tempImage = info.originalImage;
    imageView->setImage(tempImage);
    // Only after a camera pick. The save reports back through imageDidFinishSavingWithError.
    if (newImageChecker.value_or(false))
        keepCameraPhoto(*this, tempImage);
}

void checkInController::imageDidFinishSavingWithError(const platform::Image&,
                                                      const std::optional<platform::PhotoAlbumError>& error)
{
    if (error)
        presentAlert(saveFailedAlert(), true);
}

void checkInController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissAnimated(true);
}

void checkInController::deletePhoto(const ui::Sender&) { imageView->setImageNamed("image placeholder.png"); }

EventRef checkInController::recordCheckIn()
{
    const std::int64_t index = currentEvent()->index;
    EventRef event = storeEventAt(index);
    if (!event) {
        // A check-in belongs to an event of the store; writing past the list
        // would lose it or worse.
        platform::logLine(fmt::format("No event at position {} of the store: the check-in is not recorded", index));
        return nullptr;
    }

    CommentRef checkInComment = makeComment();
    const std::string prefix = commentField->text();
    // The comment text doubles as the file name prefix. When storing fails, newImageURL keeps the
    // path from an earlier check-in on this screen, if there is one.
    if (std::optional<std::string> stored = storePhotoFile(prefix, imageView->image()))
        newImageURL = *stored;
    checkInComment->text = commentField->text();
    // Without any stored photo on this screen yet, the comment keeps its text
    // and shows no picture.
    checkInComment->photo = newImageURL.value_or("");
    event->comments.push_back(checkInComment);
    return event;
}

void checkInController::checkIn(const ui::Sender&)
{
    EventRef event = recordCheckIn();
    if (!event)
        return;
    platform::printLine(currentEvent()->title);
    platform::printLine(std::to_string(currentEvent()->index));
    platform::printLine(event->title);
}

void checkInController::prepareForSegue(ui::Segue& segue, const ui::Sender& sender)
{
    (void)sender;
    if (!segue.hasIdentifier("backToDetails"))
        return;
    // Taken before recording. If the destination is not a details screen, the check-in is still
    // recorded and counted, but no event is handed over.
    auto details = ui::handOverDestination<EventDetailViewController>(segue);
    EventRef event = recordCheckIn();
    if (!event)
        return;
    // Only this segue counts a person; checkIn records the comment without it.
    event->people += 1;
    if (details)
        details->setDetailEvent(event);
}

}  // namespace vantelo
