#pragma once

#include "platform/Image.h"
#include "platform/media/Camera.h"
#include "platform/media/ImageFileChooser.h"

#include <functional>
#include <memory>
#include <string>

namespace vantelo::ui {

class ViewController;

// Where a picker takes its picture from; the values are the platform's.
enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a finished pick hands over.
struct ImagePickerMediaInfo {
    // UIImagePickerControllerOriginalImage: the picture as taken or picked,
    // unedited; empty when the reply holds none.
    platform::Image originalImage;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                   const ImagePickerMediaInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

// What one presentation of a picker shows. Destroying it closes whatever
// still shows and ends the presentation.
class ImagePickerSession {
public:
    virtual ~ImagePickerSession() = default;
};

// Shows pickers: the system's (camera page, file chooser) or a test double.
class ImagePickerBackend {
public:
    virtual ~ImagePickerBackend() = default;
    // Answers at once, from what the backend knows by now.
    virtual bool isSourceTypeAvailable(ImagePickerSourceType sourceType) = 0;
    // A screen that may open this source soon: learning whether it is there
    // can start now, so the later question needs no wait.
    virtual void prepareSourceType(ImagePickerSourceType sourceType) { (void)sourceType; }
    // Shows the picker for its source type above the presenter. The session
    // answers once, later, through picker.finishPicking or
    // picker.cancelPicking.
    virtual std::unique_ptr<ImagePickerSession> present(ImagePickerController& picker, ViewController& presenter,
                                                        bool animated) = 0;
};

// UIImagePickerController: asks for one picture from the camera or the
// pictures, and tells its delegate the picture or the cancel. The delegate
// then dismisses it. Without a delegate a picker dismisses itself.
class ImagePickerController : public std::enable_shared_from_this<ImagePickerController> {
public:
    using SourceType = ImagePickerSourceType;

    static std::shared_ptr<ImagePickerController> create();
    ~ImagePickerController();
    ImagePickerController(const ImagePickerController&) = delete;
    ImagePickerController& operator=(const ImagePickerController&) = delete;

    // The camera: a video capture device exists. The saved-photos album: the
    // user's Pictures folder exists and can be read. The photo library:
    // always, any folder can be browsed. Never waits: a camera still being
    // looked for counts as none for now.
    static bool isSourceTypeAvailable(SourceType sourceType);
    // Starts learning whether the source is there (the camera's device watch),
    // so that a tap later is answered at once. Screens call it as they load.
    static void prepareSourceType(SourceType sourceType);

    // The backend that shows pickers: the system's unless replaced; nullptr
    // brings the system's back.
    static void setBackend(std::shared_ptr<ImagePickerBackend> backend);
    static ImagePickerBackend& backend();

    // Not owned: the delegate outlives the picker's presentation or clears
    // itself. It is told nothing once its presenter has gone.
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }
    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    bool allowsEditing() const { return allowsEditing_; }
    void setSourceType(SourceType sourceType) { sourceType_ = sourceType; }
    SourceType sourceType() const { return sourceType_; }

    // presentViewController:animated:completion: with this picker, from
    // `presenter`: the camera's page in a window above it, or the file
    // chooser for the two picture sources.
    void presentFrom(ViewController& presenter, bool animated);
    // dismissViewControllerAnimated:completion: for this picker: closes what
    // it shows, if anything still shows.
    void dismissAnimated(bool animated);
    bool isPresented() const { return session_ != nullptr; }
    // The controller that presented it, while presented.
    ViewController* presentingViewController() const;

    // The backend's side: the one answer of a presentation. Later answers,
    // and answers after a dismissal, are ignored.
    void finishPicking(ImagePickerMediaInfo info);
    void cancelPicking();

private:
    ImagePickerController() = default;

    ImagePickerControllerDelegate* delegate_ = nullptr;
    bool allowsEditing_ = false;
    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::unique_ptr<ImagePickerSession> session_;
    std::weak_ptr<ViewController> presenter_;
    bool awaitingAnswer_ = false;
};

// The system's pickers. The parts that can't run in a test (the camera
// device, the portal's file chooser, the user's folders) can be replaced.
struct SystemImagePickerOptions {
    platform::CameraCapture::Options camera;
    // The folder the library picker starts in and whose presence makes the
    // saved-photos album available; empty: the user's Pictures folder.
    std::string picturesFolder;
    // Empty: the platform's file chooser.
    std::function<std::unique_ptr<ImageFileChooser>()> makeFileChooser;
};

class SystemImagePickerBackend : public ImagePickerBackend {
public:
    explicit SystemImagePickerBackend(SystemImagePickerOptions options = {});

    // The camera: what the device watch has seen so far (started here when
    // no screen started it).
    bool isSourceTypeAvailable(ImagePickerSourceType sourceType) override;
    void prepareSourceType(ImagePickerSourceType sourceType) override;
    std::unique_ptr<ImagePickerSession> present(ImagePickerController& picker, ViewController& presenter,
                                                bool animated) override;

private:
    std::string picturesFolder() const;

    SystemImagePickerOptions options_;
};

}  // namespace vantelo::ui
