/*
 * Shared helpers for the photo screens: one opens an image picker when a source is available, and
 * the other builds the alert shown when a camera photo could not be saved.
 */
#include "events/screens/PhotoPicking.h"

namespace vantelo {

bool openPhotoPicker(ui::ViewController& screen, ui::ImagePickerControllerDelegate& delegate,
                     std::shared_ptr<ui::ImagePickerController>& imagePicker, ui::ImagePickerSourceType tested,
                     ui::ImagePickerSourceType shown)
{
    // Availability is checked for tested, but the picker is set to show shown.
    if (!ui::ImagePickerController::isSourceTypeAvailable(tested))
        return false;
    imagePicker = ui::ImagePickerController::create();
    imagePicker->setDelegate(&delegate);
    imagePicker->setAllowsEditing(false);
    imagePicker->setSourceType(shown);
    imagePicker->presentFrom(screen, true);
    return true;
}

std::shared_ptr<ui::AlertController> saveFailedAlert()
{
    auto alert = ui::AlertController::create("Save Failed", "Failed to save image");
    alert->addAction({"Ok", ui::AlertActionStyle::Cancel, {}});
    return alert;
}

}  // namespace vantelo
