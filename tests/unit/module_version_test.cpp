// Every command module answers the host's interface-version query with "MATLAB R12 native".
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

// Loads each .mex file of the toolbox directory and looks up its two entry points by name.
TEST(ModuleVersion, EveryModuleAnswersR12Native) {
    int modules = 0;
    for (const auto &entry : std::filesystem::directory_iterator(BRENVIK_TOOLBOX_DIR)) {
        if (entry.path().extension() != ".mex") continue;
        ++modules;
        // Lazy binding puts off resolving functions until they are called, so functions supplied
        // by the host need not be present here.
        void *module = dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << entry.path() << ": " << dlerror();
        auto version = reinterpret_cast<const char *(*)()>(dlsym(module, "mexVersion"));
        ASSERT_NE(version, nullptr) << entry.path();
        EXPECT_STREQ(version(), "MATLAB R12 native") << entry.path();
        EXPECT_NE(dlsym(module, "mexFunction"), nullptr) << entry.path();
        dlclose(module);
    }
    // Also fails on an empty directory; change it when modules are added or dropped.
    EXPECT_EQ(modules, 71);
}

}  // namespace
