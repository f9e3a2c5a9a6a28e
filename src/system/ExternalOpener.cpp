#include "system/ExternalOpener.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VondSystem
{
bool openExternally (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;
    for (auto p = target.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // Everything the child needs is prepared before fork: between fork and exec only
    // async-signal-safe calls run.
    const juce::String programName ("xdg-open");
    const char* const argv[] { programName.toRawUTF8(), target.toRawUTF8(), nullptr };

    // Two forks: the middle process exits at once and is reaped here, so xdg-open is adopted by
    // init and never becomes a zombie of this process.
    const auto middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0)
    {
        setsid();
        const auto child = fork();
        if (child == 0)
        {
            execvp (argv[0], const_cast<char* const*> (argv));
            _exit (127);
        }
        _exit (child < 0 ? 1 : 0);
    }

    int status = 0;
    while (waitpid (middle, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace VondSystem
