/*
 * Tests FolderPhotoAlbum through a helper, save, which calls writeImage, checks that the callback
 * has not run yet, then waits for it and returns what the callback saw. The cases cover unique
 * names beside existing files, the default date-and-time name, and errors for an empty image or a
 * missing folder. They also cover the process-wide album used by the platform functions, which
 * starts as the user's Pictures folder and can be replaced.
 */
#include "platform/media/PhotoAlbum.h"
#include "platform/media/PicturesFolder.h"

#include "MediaTesting.h"
#include "TemporaryHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace vantelo {
namespace {

using platform::FolderPhotoAlbum;
using platform::Image;
using platform::PhotoAlbumError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// What the callback reported: how often it ran, the error and image it got, and the thread it ran
// on.
struct Outcome {
    int calls = 0;
    std::optional<PhotoAlbumError> error;
    Image image;
    std::thread::id thread;
};

Outcome save(platform::PhotoAlbum& album, const Image& image)
{
    Outcome outcome;
    album.writeImage(image, [&outcome](const Image& saved, const std::optional<PhotoAlbumError>& error) {
        ++outcome.calls;
        outcome.error = error;
        outcome.image = saved;
        // Recorded so a test can check that the callback runs on the thread that called
        // writeImage.
        outcome.thread = std::this_thread::get_id();
    });
    EXPECT_EQ(outcome.calls, 0) << "the end is reported later, never during the call";
    EXPECT_TRUE(testing::iterateUntil([&] { return outcome.calls > 0; }));
    return outcome;
}

// Gives an empty string when the file cannot be read, so a missing file simply compares unequal.
std::string contents(const std::string& path)
{
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &data, &size, nullptr))
        return {};
    std::string text(data, size);
    g_free(data);
    return text;
}

TEST(PhotoAlbum, SavesANewPngBesideExistingFilesWithoutReplacingThem)
{
    testing::TemporaryFolder pictures;
    ASSERT_TRUE(g_file_set_contents(pictures.file("Snapshot.png").c_str(), "keep me", -1, nullptr));
    // The name maker always answers Snapshot, which forces clashes: with Snapshot.png taken, the
    // first save gets Snapshot-2.png and the second Snapshot-3.png.
    FolderPhotoAlbum album(pictures.path(), [] { return std::string("Snapshot"); });
    const Image red = testing::solidImage(6, 4, 0xFF0000FF);

    const Outcome first = save(album, red);
    const Outcome second = save(album, red);

    EXPECT_FALSE(first.error);
    EXPECT_FALSE(second.error);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.thread, std::this_thread::get_id());
    // The callback is handed the very image that was passed in, compared by pixbuf pointer.
    EXPECT_EQ(first.image.pixbuf(), red.pixbuf());
    // entries() sorts, and '-' sorts before '.', so the numbered files come before Snapshot.png.
    EXPECT_THAT(pictures.entries(), ElementsAre("Snapshot-2.png", "Snapshot-3.png", "Snapshot.png"));
    EXPECT_EQ(contents(pictures.file("Snapshot.png")), "keep me");
    const Image stored = Image::fromFile(pictures.file("Snapshot-2.png"));
    ASSERT_TRUE(stored);
    // Checks that the bytes start with the PNG signature, not just that some loader can read them.
    EXPECT_EQ(contents(pictures.file("Snapshot-2.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(stored.width(), 6);
    EXPECT_EQ(stored.height(), 4);
    // (5, 3) is the last pixel of the 6 by 4 picture.
    EXPECT_EQ(testing::pixelAt(stored, 5, 3), (std::vector<int>{255, 0, 0}));
}

TEST(PhotoAlbum, NamesNewFilesByDateAndTime)
{
    testing::TemporaryFolder pictures;
    FolderPhotoAlbum dated(pictures.path());
    EXPECT_FALSE(save(dated, testing::solidImage(2, 2, 0x00FF00FF)).error);

    const auto names = pictures.entries();
    ASSERT_EQ(names.size(), 1u);
    // Without a name maker, the file is named Photo, then the date, then the time with dots
    // between hour, minute and second.
    EXPECT_THAT(names[0], MatchesRegex("Photo [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}\\.png"));
}

TEST(PhotoAlbum, ReportsAnErrorForNoPictureOrNoFolder)
{
    testing::TemporaryFolder pictures;
    FolderPhotoAlbum album(pictures.path());
    ::testing::internal::CaptureStderr();
    // A default-made Image has no picture to save.
    const Outcome none = save(album, Image());
    // A folder path that was never created.
    FolderPhotoAlbum missing(pictures.file("gone"));
    const Outcome noFolder = save(missing, testing::solidImage(2, 2, 0x0000FFFF));
    const std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(none.error);
    ASSERT_TRUE(noFolder.error);
    EXPECT_THAT(noFolder.error->message, HasSubstr(pictures.file("gone")));
    EXPECT_THAT(log, HasSubstr("Could not save the picture in " + pictures.file("gone")));
    EXPECT_TRUE(pictures.entries().empty());
}

TEST(PhotoAlbum, TheAlbumInUseIsThePicturesFolderUnlessReplaced)
{
    // temporaryHome must come first, before GLib reads HOME for any user folder.
    const std::string home = testing::temporaryHome();
    EXPECT_EQ(platform::userPicturesFolder(), home + "/Pictures");
    // The fresh home has no Pictures folder yet, so it reads as not readable until it is made on
    // the next line.
    EXPECT_FALSE(platform::isReadableFolder(platform::userPicturesFolder()));
    g_mkdir_with_parents((home + "/Pictures").c_str(), 0700);
    EXPECT_TRUE(platform::isReadableFolder(platform::userPicturesFolder()));

    auto* standard = dynamic_cast<FolderPhotoAlbum*>(&platform::savedPhotosAlbum());
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->folder(), home + "/Pictures");

    testing::TemporaryFolder elsewhere;
    // Replacing the album sends imageWriteToSavedPhotosAlbum to another folder.
    platform::setSavedPhotosAlbum(std::make_shared<FolderPhotoAlbum>(elsewhere.path()));
    bool done = false;
    platform::imageWriteToSavedPhotosAlbum(testing::solidImage(2, 2, 0xFFFFFFFF),
                                           [&](const Image&, const std::optional<PhotoAlbumError>& error) {
                                               EXPECT_FALSE(error);
                                               done = true;
                                           });
    EXPECT_TRUE(testing::iterateUntil([&] { return done; }));
    EXPECT_EQ(elsewhere.entries().size(), 1u);
    // Undoes the replacement with null before elsewhere, the folder it points at, is removed.
    platform::setSavedPhotosAlbum(nullptr);
}

}  // namespace
}  // namespace vantelo
