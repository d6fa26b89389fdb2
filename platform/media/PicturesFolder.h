#pragma once

#include <string>

namespace vantelo::platform {

// The user's Pictures folder: the XDG one, or ~/Pictures when the user has
// none configured. Never created here: a missing folder means no album.
std::string userPicturesFolder();

// The path is a folder that this user may list and open files in.
bool isReadableFolder(const std::string& path);

}  // namespace vantelo::platform
