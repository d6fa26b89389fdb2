#include "events/model/ImageFiles.h"

#include "platform/Log.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>
#include <string_view>

namespace vantelo {

namespace {

constexpr std::string_view photoFileSuffix = "testImage.png";

std::string documentsFolder()
{
    if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS))
        return documents;
    std::unique_ptr<char, decltype(&g_free)> fallback(
        g_build_filename(g_get_home_dir(), "Documents", nullptr), g_free);
    return fallback.get();
}

// The name comes from typed text (a comment or a title): it must name a file
// directly in Documents, never one in a sub-folder or outside.
bool staysInDocuments(const std::string& fileName)
{
    return !fileName.empty() && fileName != "." && fileName != ".." &&
           fileName.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

}  // namespace

bool savePNGImage(const platform::Image& image, const std::string& path)
{
    const auto png = image.pngData();
    if (!png)
        return false;
    // g_file_set_contents writes a temporary file beside the target and
    // renames it over the target, so a reader never sees half a picture.
    GError* error = nullptr;
    const bool written =
        g_file_set_contents(path.c_str(), reinterpret_cast<const gchar*>(png->data()),
                            static_cast<gssize>(png->size()), &error);
    g_clear_error(&error);
    return written;
}

std::string documentsFilePath(const std::string& fileName)
{
    std::string folder = documentsFolder();
    g_mkdir_with_parents(folder.c_str(), 0700);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + fileName;
}

platform::Image loadImageFile(const std::string& path)
{
    platform::Image image = platform::Image::fromFile(path);
    if (!image)
        platform::printLine("Missing image at : " + path);
    return image;
}

std::optional<std::string> storePhotoFile(const std::string& prefix, const platform::Image& image)
{
    const std::string fileName = prefix + std::string(photoFileSuffix);
    const std::string path = documentsFilePath(fileName);
    const bool safeName = staysInDocuments(fileName);

    if (!image)
        platform::logLine("Error saving image");
    else if (safeName)
        savePNGImage(image, path);  // success shows in the read-back below

    platform::Image stored;
    if (safeName)
        stored = loadImageFile(path);
    else
        platform::printLine("Missing image at : " + path);

    if (!stored) {
        platform::logLine("Error loading image");
        return std::nullopt;
    }
    platform::logLine("Loaded Image: " + stored.description());
    return path;
}

}  // namespace vantelo
