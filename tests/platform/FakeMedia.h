#pragma once

// Test doubles for the image pickers and the photo album: a test says which
// sources are available and answers the picker shown as a person would; the
// album keeps pictures in memory and can fail.

#include "platform/MainQueue.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/PhotoAlbum.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantelo::testing {

// Shows nothing. A presented picker waits until the test picks or cancels.
class FakeImagePickerBackend : public ui::ImagePickerBackend {
public:
    using SourceType = ui::ImagePickerSourceType;

    std::map<SourceType, bool> available{
        {SourceType::PhotoLibrary, true}, {SourceType::Camera, true}, {SourceType::SavedPhotosAlbum, true}};
    // The source type of each presentation, in order.
    std::vector<SourceType> presentations;
    // Presentations that have ended (dismissed or gone with their picker).
    int dismissals = 0;

    bool isSourceTypeAvailable(SourceType sourceType) override { return available[sourceType]; }

    std::unique_ptr<ui::ImagePickerSession> present(ui::ImagePickerController& picker, ui::ViewController& presenter,
                                                    bool animated) override
    {
        (void)presenter;
        (void)animated;
        presentations.push_back(picker.sourceType());
        shown_ = picker.shared_from_this();
        return std::make_unique<Session>(*this);
    }

    // The picker on screen, if any.
    std::shared_ptr<ui::ImagePickerController> shownPicker() const { return shown_.lock(); }
    bool isShowing() const { return !shown_.expired(); }

    // The person took or picked this picture; the delegate hears it at once.
    void pick(const platform::Image& picture) { answer({picture}); }
    // A reply that holds no picture.
    void pickNothing() { answer({}); }
    void cancel()
    {
        if (auto picker = shownPicker())
            picker->cancelPicking();
    }

private:
    struct Session : ui::ImagePickerSession {
        explicit Session(FakeImagePickerBackend& owner) : backend(owner) {}
        ~Session() override
        {
            ++backend.dismissals;
            backend.shown_.reset();
        }
        FakeImagePickerBackend& backend;
    };

    void answer(ui::ImagePickerMediaInfo info)
    {
        if (auto picker = shownPicker())
            picker->finishPicking(std::move(info));
    }

    std::weak_ptr<ui::ImagePickerController> shown_;
};

// Keeps what it is given; the end is reported later, through the main queue.
class FakePhotoAlbum : public platform::PhotoAlbum {
public:
    std::vector<platform::Image> saved;
    // Every save fails, as with a full disk or a read-only folder.
    bool failSaves = false;

    void writeImage(const platform::Image& image, Completion completion) override
    {
        saved.push_back(image);
        std::optional<platform::PhotoAlbumError> error;
        if (failSaves)
            error = platform::PhotoAlbumError{"the disk is full"};
        platform::dispatchMainAsync([image, error, completion] {
            if (completion)
                completion(image, error);
        });
    }
};

// Both doubles in use for the life of the scope.
class MediaDoubles {
public:
    MediaDoubles()
    {
        ui::ImagePickerController::setBackend(picker);
        platform::setSavedPhotosAlbum(album);
    }
    ~MediaDoubles()
    {
        ui::ImagePickerController::setBackend(nullptr);
        platform::setSavedPhotosAlbum(nullptr);
    }
    MediaDoubles(const MediaDoubles&) = delete;
    MediaDoubles& operator=(const MediaDoubles&) = delete;

    std::shared_ptr<FakeImagePickerBackend> picker = std::make_shared<FakeImagePickerBackend>();
    std::shared_ptr<FakePhotoAlbum> album = std::make_shared<FakePhotoAlbum>();
};

}  // namespace vantelo::testing
