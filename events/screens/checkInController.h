#pragma once

#include "events/model/Event.h"
#include "platform/Image.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>

namespace vantelo {

// The check-in screen: a photo (from the camera or the pictures, or the
// placeholder back), a comment, and the check-in, which stores the photo
// that the screen shows, appends the comment to the event in focus
// (`currentEvent`) and, on "backToDetails", counts one more person and shows
// the event's details again.
class checkInController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    // Outlets: absent until the scene loads.
    ui::BarButtonItem* checkInButton = nullptr;
    // Shows the picked photo or the placeholder; a check-in stores what it shows.
    ui::ImageView* imageView = nullptr;
    Gtk::Button* deleteButton = nullptr;
    Gtk::Button* takePhotoButton = nullptr;
    Gtk::Button* cameraRollButton = nullptr;
    // The comment, also the name of the photo file.
    ui::TextField* commentField = nullptr;

    // The picker opened last.
    std::shared_ptr<ui::ImagePickerController> imagePicker;
    // Absent until the view loads. Whether the last picker opened was the
    // camera's, which decides the album save.
    std::optional<bool> newImageChecker;
    platform::Image newImage;  // nothing sets or reads it
    // The picture of the last finished pick.
    platform::Image tempImage;
    // The path of the last photo file that a check-in could read back.
    std::optional<std::string> newImageURL;

    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;

    void takePicture(const ui::Sender& sender);
    void chooseCameraRoll(const ui::Sender& sender);
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                           const ui::ImagePickerMediaInfo& info) override;
    void imageDidFinishSavingWithError(const platform::Image& image,
                                       const std::optional<platform::PhotoAlbumError>& error);
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void deletePhoto(const ui::Sender& sender);
    // Records a check-in and prints the event in focus, its index and the
    // event of the store at that index. The screen stays.
    void checkIn(const ui::Sender& sender);

protected:
    void connectOutlets(ui::Scene& scene) override;

private:
    // Stores the photo, appends a new comment to the event of the store at
    // the index of `currentEvent` and gives that event; none, with a log
    // line and nothing recorded, when the index names no event of the store.
    EventRef recordCheckIn();
};

}  // namespace vantelo
