#include "platform/Settings.h"

#include <fmt/format.h>
#include <glib.h>

#include <memory>

namespace vantelo::platform {

namespace {

constexpr Setting allSettings[] = {settings::mapServiceAddress, settings::mapServiceKey,
                                   settings::mapViewKey, settings::mapTiles};

}  // namespace

std::string Settings::configFilePath()
{
    std::unique_ptr<char, decltype(&g_free)> path(
        g_build_filename(g_get_user_config_dir(), "vantelo", "settings.ini", nullptr), g_free);
    return path.get();
}

std::string Settings::whereToSet(const Setting& setting)
{
    return fmt::format("{} (or \"{}\" in the [{}] group of {})", setting.environmentName, setting.key,
                       setting.group, configFilePath());
}

Settings Settings::load()
{
    Settings result;
    std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)> file(g_key_file_new(), g_key_file_unref);
    // A missing or unreadable file simply contributes nothing.
    const bool haveFile =
        g_key_file_load_from_file(file.get(), configFilePath().c_str(), G_KEY_FILE_NONE, nullptr);

    for (const Setting& setting : allSettings) {
        if (const char* fromEnvironment = g_getenv(setting.environmentName);
            fromEnvironment && *fromEnvironment) {
            result.values_[setting.environmentName] = fromEnvironment;
            continue;
        }
        if (!haveFile)
            continue;
        std::unique_ptr<char, decltype(&g_free)> fromFile(
            g_key_file_get_string(file.get(), setting.group, setting.key, nullptr), g_free);
        if (fromFile && *fromFile.get())
            result.values_[setting.environmentName] = fromFile.get();
    }
    return result;
}

Settings Settings::fromValues(std::map<std::string, std::string> values)
{
    Settings result;
    result.values_ = std::move(values);
    return result;
}

std::optional<std::string> Settings::value(const Setting& setting) const
{
    auto found = values_.find(setting.environmentName);
    if (found == values_.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

}  // namespace vantelo::platform
