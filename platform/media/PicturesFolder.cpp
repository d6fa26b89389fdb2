/*
 * Finds the user's Pictures folder and checks whether a folder may be listed and its files opened.
 */
#include "platform/media/PicturesFolder.h"

#include <glib.h>
#include <unistd.h>

#include <memory>

namespace vantelo::platform {

std::string userPicturesFolder()
{
    if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES))
        return pictures;
    // The built path is newly allocated; the unique_ptr frees it after the returned string has
    // copied it.
    std::unique_ptr<char, decltype(&g_free)> fallback(
        g_build_filename(g_get_home_dir(), "Pictures", nullptr), g_free);
    return fallback.get();
}

bool isReadableFolder(const std::string& path)
{
    return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) &&
           access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace vantelo::platform
