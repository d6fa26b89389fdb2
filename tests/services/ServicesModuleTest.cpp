// The app's loader of its services module, on the app as built and as
// installed: it finds the module relative to the app's executable, loads it,
// and the module's code runs. A missing or broken module is a clear problem.

#include "core/TemporaryFolder.h"
#include "platform/services/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <fstream>

namespace vantelo::testing {
namespace {

using ::testing::HasSubstr;

std::string canonical(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    std::string found = resolved ? resolved : path;
    std::free(resolved);
    return found;
}

struct Layout {
    const char* name;
    const char* app;
    const char* module;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class TheAppsLoader : public ::testing::TestWithParam<Layout> {};

TEST_P(TheAppsLoader, FindsAndLoadsTheModuleBesideTheApp)
{
    const platform::LoadedServicesModule loaded = platform::loadServicesModule(GetParam().app);
    ASSERT_NE(loaded.module, nullptr) << loaded.problem;
    EXPECT_EQ(canonical(loaded.path), canonical(GetParam().module));
    EXPECT_EQ(loaded.module->interfaceVersion, platform::servicesInterfaceVersion);
    EXPECT_STREQ(loaded.module->version, VANTELO_VERSION);
    ASSERT_NE(loaded.module->services, nullptr);
    EXPECT_NE(loaded.module->map, nullptr);
    // The module's own code: nothing listens on the discard port.
    EXPECT_EQ(loaded.module->services->fetch("http://127.0.0.1:9/", {}), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TheAppsLoader,
                         ::testing::Values(Layout{"BuildTree", VANTELO_BUILT_APP, VANTELO_BUILT_MODULE},
                                           Layout{"Installed", VANTELO_STAGED_APP, VANTELO_STAGED_MODULE}),
                         [](const auto& layout) { return std::string(layout.param.name); });

TEST(TheAppsLoader, SaysWhereItLookedAndWhatWasWrong)
{
    const TemporaryFolder temporary("vantelo-no-module-XXXXXX");
    ASSERT_FALSE(temporary.path().empty());
    const std::string& root = temporary.path();
    const std::string app = temporary.file("bin/vantelo");

    const platform::LoadedServicesModule missing = platform::loadServicesModule(app);
    EXPECT_EQ(missing.module, nullptr);
    const auto candidates = platform::servicesModuleCandidates(app);
    ASSERT_FALSE(candidates.empty());
    for (const std::string& candidate : candidates) {
        EXPECT_TRUE(g_str_has_prefix(candidate.c_str(), root.c_str())) << candidate;
        EXPECT_THAT(missing.problem, HasSubstr(candidate));
    }

    // A file of that name that is no module.
    gchar* folder = g_path_get_dirname(candidates.front().c_str());
    ASSERT_EQ(g_mkdir_with_parents(folder, 0700), 0);
    g_free(folder);
    std::ofstream(candidates.front()) << "not a shared object\n";
    const platform::LoadedServicesModule broken = platform::loadServicesModule(app);
    EXPECT_EQ(broken.module, nullptr);
    EXPECT_THAT(broken.problem, HasSubstr(candidates.front()));
}

}  // namespace
}  // namespace vantelo::testing
