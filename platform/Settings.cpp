#include "platform/Settings.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <vector>

namespace vantelo::platform {

namespace {

constexpr Setting allSettings[] = {settings::mapServiceAddress, settings::mapServiceKey,
                                   settings::mapViewKey, settings::mapTiles};

// A settings file holds three short lines; anything this large is not one.
constexpr std::size_t largestSettingsFile = 1024 * 1024;

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)>;

KeyFile newKeyFile() { return KeyFile(g_key_file_new(), g_key_file_unref); }

// The text of the settings file, or why it was not taken. Neither means the
// file is not there.
struct SettingsText {
    std::optional<std::string> text;
    std::string problem;
};

SettingsText problem(std::string what) { return {std::nullopt, std::move(what)}; }

std::string kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

std::string notRegular(mode_t mode) { return "it is " + kindOfFile(mode) + ", not a regular file"; }

std::string unreadable(int error) { return fmt::format("it cannot be read ({})", g_strerror(error)); }

std::string tooLarge() { return "it is larger than 1 MiB"; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Only a regular file is opened for reading, and without blocking: a named
// pipe with no writer, or a device, must never hold up the start. The type is
// checked before opening (so that no device is opened) and again on what was
// opened (the path may have changed in between).
SettingsText readSettingsText(const std::string& path)
{
    struct stat before {};
    if (stat(path.c_str(), &before) != 0)
        return errno == ENOENT ? SettingsText{} : problem(unreadable(errno));
    if (!S_ISREG(before.st_mode))
        return problem(notRegular(before.st_mode));
    if (static_cast<std::size_t>(before.st_size) > largestSettingsFile)
        return problem(tooLarge());

    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno == ENOENT ? SettingsText{} : problem(unreadable(errno));
    struct stat opened {};
    if (fstat(file.get(), &opened) != 0)
        return problem(unreadable(errno));
    if (!S_ISREG(opened.st_mode))
        return problem(notRegular(opened.st_mode));

    // Reading on past the limit tells a file that grew after the check.
    std::string text;
    char buffer[64 * 1024];
    while (text.size() <= largestSettingsFile) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return problem(unreadable(errno));
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > largestSettingsFile)
        return problem(tooLarge());
    return {std::move(text), {}};
}

std::size_t lineAt(const std::string& text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// Control bytes other than tab and line ends never occur in a text file.
std::optional<std::size_t> firstBinaryByte(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return i;
    }
    return std::nullopt;
}

bool parses(const std::string& text, std::size_t length)
{
    KeyFile file = newKeyFile();
    return g_key_file_load_from_data(file.get(), text.data(), length, G_KEY_FILE_NONE, nullptr);
}

// The first line at which the file stops parsing. GLib's own message quotes the
// offending line, which may hold a key, so only its number is told.
std::size_t firstLineThatFails(const std::string& text)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            lineEnds.push_back(i + 1);
    }
    if (lineEnds.empty() || lineEnds.back() != text.size())
        lineEnds.push_back(text.size());
    // The lines up to `low` parse; those up to `high` do not.
    std::size_t low = 0, high = lineEnds.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (parses(text, lineEnds[middle - 1]))
            low = middle;
        else
            high = middle;
    }
    return high;
}

// The settings file's key file, or null when it is missing or unfit; an
// unfit file is told in one line that names it and what is wrong, never a value.
KeyFile loadSettingsFile(const std::string& path)
{
    SettingsText read = readSettingsText(path);
    std::string trouble = std::move(read.problem);
    KeyFile file = newKeyFile();
    if (read.text) {
        const std::string& text = *read.text;
        if (const auto binary = firstBinaryByte(text)) {
            trouble = fmt::format("it is binary (a control byte on line {})", lineAt(text, *binary));
        } else if (const char* end = nullptr;
                   !g_utf8_validate_len(text.data(), text.size(), &end)) {
            trouble = fmt::format("it is not UTF-8 text (line {})",
                                  lineAt(text, static_cast<std::size_t>(end - text.data())));
        } else if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE,
                                              nullptr)) {
            trouble = fmt::format("line {} is not a [group], a key=value pair or a # comment",
                                  firstLineThatFails(text));
        } else {
            return file;
        }
    }
    if (!trouble.empty())
        logLine(fmt::format("Settings file {} ignored: {}", path, trouble));
    return KeyFile(nullptr, g_key_file_unref);
}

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
    const KeyFile file = loadSettingsFile(configFilePath());

    for (const Setting& setting : allSettings) {
        if (const char* fromEnvironment = g_getenv(setting.environmentName);
            fromEnvironment && *fromEnvironment) {
            result.values_[setting.environmentName] = fromEnvironment;
            continue;
        }
        if (!file)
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
