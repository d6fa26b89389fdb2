/*
 * Keeps one process-wide registry that decides which Services and MapServices are used:
 * implementations linked into the program when a setter has run, otherwise a module loaded from
 * beside the executable on the first request. Every public call takes the registry's mutex, and
 * the load runs under it, so concurrent first callers wait and the module is loaded once.
 * loadServicesModule tries each candidate path in order and takes the first file whose entry
 * reports this interface and release, collecting a reason for every file it rejects.
 */
#include "platform/services/Services.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <gmodule.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vantelo::platform {

namespace {

// Either setter sets `linked`, and from then on the module is never loaded; when only one of the
// two pointers was set, the other lookup answers null.
struct Registry {
    std::mutex mutex;
    bool linked = false;
    Services* linkedServices = nullptr;
    ui::MapServices* linkedMap = nullptr;
    std::string executable;
    // Leaves notLoaded at the first load attempt and keeps its result for the rest of the process;
    // an unavailable module is never tried again.
    ServicesState state = ServicesState::notLoaded;
    const ServicesModule* module = nullptr;
};

// Never destroyed: a worker thread may still ask while the process exits.
Registry& registry()
{
    static auto* made = new Registry;
    return *made;
}

std::string ownExecutable()
{
    // An unreadable link gives an empty path; GLib's dirname of an empty path is ".", so the
    // candidates are then resolved from the current folder.
    gchar* path = g_file_read_link("/proc/self/exe", nullptr);
    std::string found = path ? path : "";
    g_free(path);
    return found;
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// With the registry's lock held. The lock stays held through the load, so
// that a second caller waits for it rather than loading again.
void loadOnce(Registry& registry)
{
    // Later calls return here, which is why the unavailable line is logged once.
    if (registry.state != ServicesState::notLoaded)
        return;
    const std::string executable = registry.executable.empty() ? ownExecutable() : registry.executable;
    const LoadedServicesModule loaded = loadServicesModule(executable);
    registry.module = loaded.module;
    registry.state = loaded.module ? ServicesState::available : ServicesState::unavailable;
    if (!loaded.module)
        logLine("Maps, location, the camera and network requests are unavailable: " + loaded.problem);
}

}  // namespace

Services* services()
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    if (made.linked)
        return made.linkedServices;
    loadOnce(made);
    return made.module ? made.module->services : nullptr;
}

ui::MapServices* mapServices()
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    if (made.linked)
        return made.linkedMap;
    loadOnce(made);
    return made.module ? made.module->map : nullptr;
}

ServicesState servicesState()
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    // Linked implementations always report available, even when one of the linked pointers is
    // null.
    return made.linked ? ServicesState::available : made.state;
}

void setLinkedServices(Services* linked)
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    made.linked = true;
    made.linkedServices = linked;
}

void setLinkedMapServices(ui::MapServices* linked)
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    made.linked = true;
    made.linkedMap = linked;
}

void setServicesExecutable(std::string executablePath)
{
    Registry& made = registry();
    std::lock_guard lock(made.mutex);
    made.executable = std::move(executablePath);
}

std::vector<std::string> servicesModuleCandidates(const std::string& executablePath)
{
    std::vector<std::string> candidates;
    gchar* folder = g_path_get_dirname(executablePath.c_str());
    for (const char* relative : {VANTELO_MODULE_FROM_INSTALLED_APP, VANTELO_MODULE_FROM_BUILT_APP}) {
        gchar* path = g_build_filename(folder, relative, servicesModuleFileName, nullptr);
        gchar* tidy = g_canonicalize_filename(path, nullptr);
        // When both relative layouts resolve to the same canonical file it is kept once, so it is
        // neither opened twice nor named twice in the problem text.
        if (std::find(candidates.begin(), candidates.end(), tidy) == candidates.end())
            candidates.emplace_back(tidy);
        g_free(tidy);
        g_free(path);
    }
    g_free(folder);
    return candidates;
}

LoadedServicesModule loadServicesModule(const std::string& executablePath)
{
    LoadedServicesModule loaded;
    const std::vector<std::string> candidates = servicesModuleCandidates(executablePath);
    std::vector<std::string> problems;
    for (const std::string& candidate : candidates) {
        // A missing file adds no problem; when no candidate exists the problem text lists the
        // paths looked for instead.
        if (!g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS))
            continue;
        // Local: the module's symbols stay its own and clash with nobody's.
        GModule* module = g_module_open(candidate.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
        if (!module) {
            problems.push_back(g_module_error());
            continue;
        }
        gpointer entry = nullptr;
        if (!g_module_symbol(module, servicesModuleEntry, &entry) || !entry) {
            problems.push_back(fmt::format("{} has no {}", candidate, servicesModuleEntry));
            g_module_close(module);
            continue;
        }
        // Types registered with GObject and threads started by the module's
        // libraries outlive any use of it: it is never unloaded.
        g_module_make_resident(module);
        // The entry is called as a function with no arguments returning the module description;
        // the module stays resident even if it is rejected below.
        const ServicesModule* made = reinterpret_cast<const ServicesModule* (*)()>(entry)();
        // A null description or version rejects the file, as does any interface number or release
        // string other than this build's.
        if (!made || made->interfaceVersion != servicesInterfaceVersion || !made->version ||
            std::strcmp(made->version, VANTELO_VERSION) != 0) {
            problems.push_back(fmt::format("{} belongs to another build of the app (version {}, interface {}; this is {}, {})",
                                           candidate, made && made->version ? made->version : "unknown",
                                           made ? made->interfaceVersion : 0, VANTELO_VERSION,
                                           servicesInterfaceVersion));
            continue;
        }
        loaded.module = made;
        loaded.path = candidate;
        return loaded;
    }
    // Reasons from files that were found win over the plain "not found" message.
    loaded.problem = problems.empty()
                         ? fmt::format("no {} beside the app (looked for {})", servicesModuleFileName,
                                       joined(candidates, " and "))
                         : joined(problems, "; ");
    return loaded;
}

}  // namespace vantelo::platform
