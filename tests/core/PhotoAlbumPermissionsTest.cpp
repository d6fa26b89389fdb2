/*
 * Checks that saving into a folder this user cannot write to ends in an error that names the
 * folder, one log line on stderr, and no file. The process first drops root so that the folder's
 * mode actually applies.
 */
#include "platform/media/PhotoAlbum.h"

#include "MediaTesting.h"

#include <glib/gstdio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantelo {
namespace {

// Root writes into any folder whatever its mode, so as root this process
// first becomes an ordinary user, for good: this test has a process of its own.
void becomeAnOrdinaryUser()
{
    if (geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    // Groups go first, then the group id, then the user id: once the user is no longer root,
    // neither earlier call would be permitted.
    ASSERT_EQ(setgroups(0, nullptr), 0);
    ASSERT_EQ(setgid(nobody), 0);
    ASSERT_EQ(setuid(nobody), 0);
    ASSERT_NE(geteuid(), 0u);
}

TEST(PhotoAlbumPermissions, AReadOnlyFolderIsAnErrorAndGetsNoFile)
{
    becomeAnOrdinaryUser();
    testing::TemporaryFolder pictures;
    ASSERT_FALSE(pictures.path().empty());
    ASSERT_EQ(g_chmod(pictures.path().c_str(), 0555), 0);
    // Confirms the mode took effect for this user before the test relies on it.
    ASSERT_NE(access(pictures.path().c_str(), W_OK), 0) << "the folder should be read-only for this user";

    platform::FolderPhotoAlbum album(pictures.path());
    std::optional<platform::PhotoAlbumError> error;
    bool done = false;
    ::testing::internal::CaptureStderr();
    album.writeImage(testing::solidImage(4, 4, 0xFF0000FF),
                     [&](const platform::Image&, const std::optional<platform::PhotoAlbumError>& failure) {
                         error = failure;
                         done = true;
                     });
    ASSERT_TRUE(testing::iterateUntil([&] { return done; }));
    const std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(pictures.path()), std::string::npos) << error->message;
    EXPECT_NE(log.find("Could not save the picture in "), std::string::npos) << log;
    EXPECT_TRUE(pictures.entries().empty());
    // Write permission is given back before the folder's destructor removes it.
    g_chmod(pictures.path().c_str(), 0700);
}

}  // namespace
}  // namespace vantelo
