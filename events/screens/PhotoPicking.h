#pragma once

#include "platform/media/ImagePickerController.h"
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

}  // namespace vantelo
