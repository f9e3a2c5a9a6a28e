/*
 * Creates a uniquely named folder, fills it with the usual user folders and then redirects the
 * environment there. The variables keep their values after the object is gone, so code that looks
 * up user folders must run within its lifetime.
 */
#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace VondTest
{
namespace
{
std::string makeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vondmurv-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the string afterwards holds the real path.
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
} // namespace

TemporaryHome::TemporaryHome() : folder (makeTemporaryFolder())
{
    pointUserFoldersAt (folder);
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all (folder, ignored);
}
} // namespace VondTest
