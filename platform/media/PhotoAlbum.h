#pragma once

#include "platform/Image.h"
#include "platform/media/PicturesFolder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantelo::platform {

struct PhotoAlbumError {
    std::string message;
};

// Where camera photos are kept besides the app's own files.
class PhotoAlbum {
public:
    // Runs exactly once, later, on the thread that asked (the main thread):
    // with the image given, and an error or none when the picture was saved.
    using Completion =
        std::function<void(const Image& image, const std::optional<PhotoAlbumError>& error)>;

    virtual ~PhotoAlbum() = default;
    virtual void writeImage(const Image& image, Completion completion) = 0;
};

// An album that is a folder: each picture becomes a new PNG file there,
// never replacing a file. The work runs off the main thread; a folder that
// can't be written (read-only, missing, full disk) is an error, and no partly
// written file is left behind.
class FolderPhotoAlbum : public PhotoAlbum {
public:
    // The first name tried for a new file, without ".png"; later tries add
    // "-2", "-3", ... By default "Photo " and the local date and time.
    using BaseName = std::function<std::string()>;

    explicit FolderPhotoAlbum(std::string folder = userPicturesFolder(), BaseName baseName = {});

    void writeImage(const Image& image, Completion completion) override;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    BaseName baseName_;
};

// The album that saves go to: the user's Pictures folder unless replaced.
PhotoAlbum& savedPhotosAlbum();
// Replaces it (tests use a fake or a folder of their own); nullptr brings
// back the user's Pictures folder.
void setSavedPhotosAlbum(std::shared_ptr<PhotoAlbum> album);

// UIImageWriteToSavedPhotosAlbum: saves to the album in use and reports the
// end later through `completion`, on the main thread.
void imageWriteToSavedPhotosAlbum(const Image& image, PhotoAlbum::Completion completion);

}  // namespace vantelo::platform
