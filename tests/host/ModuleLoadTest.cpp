// Loading modules: the entry points and every way a module can be broken.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TestSupport.h"
#include "bzf/host/Plugin.h"

using bzf::host::HostError;
using bzf::host::Plugin;

// Each case must throw a HostError whose message holds the expected phrase and the path in single
// quotes, all on one line. The text and empty files are made here; the last three cases come from
// prebuilt fixtures.
TEST(ModuleLoad, BrokenModulesGiveOneLineErrorsNamingTheFile)
{
    bzf::test::TempDir dir;
    const std::string textSo = dir.file("notes.so");
    bzf::test::writeFile(textSo, "this is a text file, not a shared library\n");
    const std::string emptySo = dir.file("empty.so");
    bzf::test::writeFile(emptySo, "");

    const struct
    {
        const char* what;
        std::string path;
        const char* expected;
    } cases[] = {
        { "missing file", dir.file("absent.so"), "no such file" },
        { "empty path", "", "no such file" },
        { "directory", dir.path(), "is a directory" },
        { "text file renamed .so", textSo, "not a loadable module" },
        { "empty file", emptySo, "not a loadable module" },
        { "no entry point", BZF_FIXTURE_NO_ENTRY, "no VST entry point" },
        { "entry returns null", BZF_FIXTURE_NULL_ENTRY, "returned no effect" },
        { "wrong magic", BZF_FIXTURE_BAD_MAGIC, "bad AEffect magic 0x12345678 (expected 0x56737450)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            // The returned plugin is dropped at once; reaching the next line means the load
            // succeeded, which counts as the failure.
            Plugin::load(c.path);
            ADD_FAILURE() << "loaded without error";
        }
        catch (const HostError& e)
        {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            // Quoting the path makes the check match the whole path, not a fragment of it that
            // could appear elsewhere in the message.
            EXPECT_NE(message.find("'" + c.path + "'"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(ModuleLoad, PrefersVSTPluginMainAndFallsBackToLegacyMain)
{
    const struct
    {
        const char* path;
        const char* entry;
    } cases[] = {
        { BZF_FIXTURE_MOCK, "VSTPluginMain" },
        { BZF_FIXTURE_MOCK_LEGACY, "main" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        auto plugin = Plugin::load(c.path);
        // entryName reports which exported symbol the host called, so the two fixtures show
        // whether the preference order holds.
        EXPECT_EQ(plugin->module().entryName(), c.entry);
        EXPECT_EQ(plugin->effect()->magic, kEffectMagic);
        EXPECT_EQ(plugin->effectName(), "Mock Gain");
    }
}

TEST(ModuleLoad, BareFileNameIsLoadedFromTheCurrentDirectory)
{
    // dlopen would search the library path for a name without a slash.
    const std::filesystem::path fixture(BZF_FIXTURE_MOCK);
    // The working directory belongs to the whole process. It is restored before the ASSERT below,
    // because EXPECT_NO_THROW does not return early; this keeps the changed directory from leaking
    // into later tests.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(fixture.parent_path());
    std::unique_ptr<Plugin> plugin;
    EXPECT_NO_THROW(plugin = Plugin::load(fixture.filename().string()));
    std::filesystem::current_path(previous);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->effectName(), "Mock Gain");
}

TEST(ModuleLoad, SeveralInstancesOfOneModuleKeepTheirOwnState)
{
    auto a = Plugin::load(BZF_FIXTURE_MOCK);
    auto b = Plugin::load(BZF_FIXTURE_MOCK);
    // If both loads shared one effect's state, the two values would read back equal.
    a->setParameter(0, 0.1f);
    b->setParameter(0, 0.9f);
    EXPECT_FLOAT_EQ(a->parameter(0), 0.1f);
    EXPECT_FLOAT_EQ(b->parameter(0), 0.9f);
    a.reset();
    // Unloading one instance must leave the shared module mapped for the other.
    EXPECT_FLOAT_EQ(b->parameter(0), 0.9f);
    EXPECT_EQ(b->effectName(), "Mock Gain");
}
