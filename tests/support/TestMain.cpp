// Test entry point: before any test runs, HOME and the XDG folders point at a fresh temporary
// folder, which is removed again at exit. Nothing a test does reaches the real user folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
std::string makeTemporaryHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vondmurv-test-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (1);
    }
    return pattern;
}

void pointUserFoldersAt (const std::string& home)
{
    namespace fs = std::filesystem;
    const auto sub = [&home] (const char* name) { return (fs::path (home) / name).string(); };

    for (const auto* folder : { ".config", ".local/share", ".cache", ".local/state", "Documents", "tmp" })
        fs::create_directories (sub (folder));

    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", sub (".config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", sub (".local/share").c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", sub (".cache").c_str(), 1);
    ::setenv ("XDG_STATE_HOME", sub (".local/state").c_str(), 1);
    ::setenv ("XDG_DOCUMENTS_DIR", sub ("Documents").c_str(), 1);
    ::setenv ("XDG_RUNTIME_DIR", sub ("tmp").c_str(), 1);
    ::setenv ("TMPDIR", sub ("tmp").c_str(), 1);
}

struct TemporaryHome
{
    TemporaryHome() : path (makeTemporaryHome()) { pointUserFoldersAt (path); }
    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
    std::string path;
};
} // namespace

int main (int argc, char** argv)
{
    const TemporaryHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
