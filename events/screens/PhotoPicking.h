#pragma once

#include "platform/Log.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace vantelo {

// The photo actions that the check-in screen and the new-event form share.
//
// When `tested` is available: a new picker goes into `imagePicker`, with the
// delegate, editing off and the source `shown`, and the screen presents it.
// False, with nothing shown and `imagePicker` untouched, when it is not.
bool openPhotoPicker(ui::ViewController& screen, ui::ImagePickerControllerDelegate& delegate,
                     std::shared_ptr<ui::ImagePickerController>& imagePicker, ui::ImagePickerSourceType tested,
                     ui::ImagePickerSourceType shown);

// The alert of a camera photo that the photo album could not keep.
std::shared_ptr<ui::AlertController> saveFailedAlert();

// Keeps a photo just taken with the camera in the photo album. The save
// finishes later, off the main thread: the screen hears of it through its
// `imageDidFinishSavingWithError` only if it is still there by then.
template <class Screen>
void keepCameraPhoto(Screen& screen, const platform::Image& photo)
{
    if (!photo) {
        platform::logLine("The camera gave no picture: nothing is saved to the photo album");
        return;
    }
    std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    platform::imageWriteToSavedPhotosAlbum(
        photo, [weak](const platform::Image& image, const std::optional<platform::PhotoAlbumError>& error) {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock()))
                self->imageDidFinishSavingWithError(image, error);
        });
}

}  // namespace vantelo
