#pragma once

#include <ftw.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vantelo::testing {

// A folder of its own (its name from a g_dir_make_tmp pattern), removed with
// all it holds when it goes: a static one at exit. Its path is empty when it
// could not be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const char* pattern = "vantelo-test-XXXXXX")
    {
        char* made = g_dir_make_tmp(pattern, nullptr);
        path_ = made ? made : "";
        g_free(made);
    }
    ~TemporaryFolder()
    {
        if (path_.empty())
            return;
        nftw(
            path_.c_str(), [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // The names in it, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (GDir* dir = g_dir_open(path_.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir))
                names.emplace_back(name);
            g_dir_close(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

}  // namespace vantelo::testing
