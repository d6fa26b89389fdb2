/*
 * Implements the image picker. The controller asks a replaceable backend for one session per
 * presentation and turns that session's one answer into a delegate call. The system backend opens
 * either the camera page in a window of its own or a file chooser whose file is then decoded
 * asynchronously. Sessions hold only weak references to the picker, and tearing a session down
 * silences its callbacks first, so answers that come after a dismissal, or after the picker is
 * gone, are dropped.
 */
#include "platform/media/ImagePickerController.h"

#include "platform/Log.h"
#include "platform/media/CameraViewController.h"
#include "platform/media/PickedImage.h"
#include "platform/media/PicturesFolder.h"
#include "platform/ui/ViewController.h"

#include <gio/gio.h>
#include <glibmm/main.h>

namespace vantelo::ui {

namespace {

// Process-wide; stays empty until backend() fills it with the system backend or setBackend
// installs another.
std::shared_ptr<ImagePickerBackend>& backendInUse()
{
    static std::shared_ptr<ImagePickerBackend> backend;
    return backend;
}

// The camera's page in a window of its own above the presenter.
class CameraSession : public ImagePickerSession {
public:
    CameraSession(ImagePickerController& picker, ViewController& presenter,
                  const platform::CameraCapture::Options& options, bool animated)
        : page_(std::make_shared<CameraViewController>(options)), presenter_(presenter.weak_from_this())
    {
        // Weak so the page's callbacks don't keep the picker alive; a picker already destroyed
        // simply gets no answer.
        std::weak_ptr<ImagePickerController> weakPicker = picker.shared_from_this();
        page_->photoTaken = [weakPicker](const platform::Image& picture) {
            if (auto owner = weakPicker.lock())
                owner->finishPicking({picture});
        };
        page_->cancelled = [weakPicker] {
            if (auto owner = weakPicker.lock())
                owner->cancelPicking();
        };
        presenter.presentViewController(page_, animated);
        if (presenter.presentedViewController() != page_.get()) {
            // Something else is presented already: the page never shows.
            page_->stopCamera();
            // The cancel goes through an idle callback so it arrives after presentFrom has stored
            // this session and returned.
            Glib::signal_idle().connect_once([weakPicker] {
                if (auto owner = weakPicker.lock())
                    owner->cancelPicking();
            });
        }
    }

    ~CameraSession() override
    {
        // Callbacks are cleared first so stopping the camera or dismissing the page cannot send an
        // answer back during teardown.
        page_->photoTaken = nullptr;
        page_->cancelled = nullptr;
        page_->stopCamera();
        auto presenter = presenter_.lock();
        // Dismisses only when the page is still what the presenter shows, leaving alone anything
        // else presented since then.
        if (presenter && presenter->presentedViewController() == page_.get())
            presenter->dismissViewControllerAnimated(true);
    }

private:
    std::shared_ptr<CameraViewController> page_;
    std::weak_ptr<ViewController> presenter_;
};

// The file chooser, then the chosen file decoded off the main thread.
class LibrarySession : public ImagePickerSession {
public:
    LibrarySession(ImagePickerController& picker, ViewController& presenter, const std::string& folder,
                   std::unique_ptr<ImageFileChooser> chooser)
        : chooser_(std::move(chooser)), cancellable_(g_cancellable_new())
    {
        std::weak_ptr<ImagePickerController> weakPicker = picker.shared_from_this();
        // The raw pointer is captured; the destructor cancels it and destroys the chooser before
        // releasing it.
        GCancellable* cancellable = cancellable_;
        chooser_->choose(presenter.window(), folder,
                         [weakPicker, cancellable](const std::optional<std::string>& path) {
                             if (!path) {
                                 if (auto owner = weakPicker.lock())
                                     owner->cancelPicking();
                                 return;
                             }
                             platform::loadPickedImageAsync(*path, cancellable, [weakPicker](platform::Image image) {
                                 auto owner = weakPicker.lock();
                                 if (!owner)
                                     return;
                                 // The decoder has logged why the file is no picture.
                                 if (!image)
                                     owner->cancelPicking();
                                 else
                                     owner->finishPicking({std::move(image)});
                             });
                         });
    }

    ~LibrarySession() override
    {
        // Cancelling first stops a pending decode from answering; destroying the chooser next
        // keeps its callback from running, and only then is the cancellable released.
        g_cancellable_cancel(cancellable_);
        chooser_.reset();
        g_object_unref(cancellable_);
    }

private:
    std::unique_ptr<ImageFileChooser> chooser_;
    GCancellable* cancellable_ = nullptr;
};

}  // namespace

std::shared_ptr<ImagePickerController> ImagePickerController::create()
{
    return std::shared_ptr<ImagePickerController>(new ImagePickerController());
}

ImagePickerController::~ImagePickerController() { session_.reset(); }

bool ImagePickerController::isSourceTypeAvailable(SourceType sourceType)
{
    return backend().isSourceTypeAvailable(sourceType);
}

void ImagePickerController::prepareSourceType(SourceType sourceType)
{
    backend().prepareSourceType(sourceType);
}

void ImagePickerController::setBackend(std::shared_ptr<ImagePickerBackend> backend)
{
    backendInUse() = std::move(backend);
}

ImagePickerBackend& ImagePickerController::backend()
{
    auto& backend = backendInUse();
    if (!backend)
        backend = std::make_shared<SystemImagePickerBackend>();
    return *backend;
}

void ImagePickerController::presentFrom(ViewController& presenter, bool animated)
{
    if (session_) {
        platform::logLine("The picker is presented already");
        return;
    }
    presenter_ = presenter.weak_from_this();
    awaitingAnswer_ = true;
    // Kept alive while the backend sets it up, whoever else lets go of it.
    auto self = shared_from_this();
    session_ = backend().present(*this, presenter, animated);
}

void ImagePickerController::dismissAnimated(bool animated)
{
    (void)animated;
    awaitingAnswer_ = false;
    // Moved out first so session_ is already null while the session's destructor runs;
    // presentingViewController then reports nothing, and a re-entrant presentFrom is not refused.
    auto session = std::move(session_);
    session.reset();
    presenter_.reset();
}

ViewController* ImagePickerController::presentingViewController() const
{
    return session_ ? presenter_.lock().get() : nullptr;
}

void ImagePickerController::finishPicking(ImagePickerMediaInfo info)
{
    // awaitingAnswer_ lets through only the first answer after presentFrom; cancelPicking below
    // shares the same gate.
    if (!awaitingAnswer_)
        return;
    awaitingAnswer_ = false;
    // The delegate may release the last outside reference to the picker; self holds it until the
    // call returns.
    auto self = shared_from_this();
    // With no delegate, or once the presenter is gone, the picker dismisses itself instead.
    if (delegate_ && !presenter_.expired())
        delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    else
        dismissAnimated(true);
}

void ImagePickerController::cancelPicking()
{
    if (!awaitingAnswer_)
        return;
    awaitingAnswer_ = false;
    auto self = shared_from_this();
    if (delegate_ && !presenter_.expired())
        delegate_->imagePickerControllerDidCancel(*this);
    else
        dismissAnimated(true);
}

SystemImagePickerBackend::SystemImagePickerBackend(SystemImagePickerOptions options) : options_(std::move(options))
{
}

std::string SystemImagePickerBackend::picturesFolder() const
{
    return options_.picturesFolder.empty() ? platform::userPicturesFolder() : options_.picturesFolder;
}

bool SystemImagePickerBackend::isSourceTypeAvailable(ImagePickerSourceType sourceType)
{
    switch (sourceType) {
    case ImagePickerSourceType::Camera: {
        platform::watchVideoCaptureDevices();
        const std::optional<bool> known = platform::knownVideoCaptureDevice();
        // The first call usually starts the watch before any listing exists, so it answers false
        // and logs.
        if (!known)
            platform::logLine("Still looking for a camera: none can be used yet");
        return known.value_or(false);
    }
    case ImagePickerSourceType::SavedPhotosAlbum:
        return platform::isReadableFolder(picturesFolder());
    case ImagePickerSourceType::PhotoLibrary:
        return true;
    }
    return false;
}

void SystemImagePickerBackend::prepareSourceType(ImagePickerSourceType sourceType)
{
    if (sourceType == ImagePickerSourceType::Camera)
        platform::watchVideoCaptureDevices();
}

std::unique_ptr<ImagePickerSession> SystemImagePickerBackend::present(ImagePickerController& picker,
                                                                      ViewController& presenter, bool animated)
{
    if (picker.sourceType() == ImagePickerSourceType::Camera)
        return std::make_unique<CameraSession>(picker, presenter, options_.camera, animated);
    // Uses the factory from the options when one is set, otherwise the native chooser.
    auto chooser = options_.makeFileChooser ? options_.makeFileChooser() : makeNativeImageFileChooser();
    return std::make_unique<LibrarySession>(picker, presenter, picturesFolder(), std::move(chooser));
}

}  // namespace vantelo::ui
