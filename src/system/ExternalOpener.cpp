#include "system/ExternalOpener.h"

#include <fcntl.h>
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
    // A close-on-exec pipe tells whether xdg-open started: a successful exec closes it unread,
    // a failed one (no xdg-open on PATH) writes one byte before exiting.
    int startReport[2];
    if (pipe2 (startReport, O_CLOEXEC) != 0)
        return false;

    const auto middle = fork();
    if (middle < 0)
    {
        close (startReport[0]);
        close (startReport[1]);
        return false;
    }
    if (middle == 0)
    {
        setsid();
        const auto child = fork();
        if (child == 0)
        {
            execvp (argv[0], const_cast<char* const*> (argv));
            const char failed = 1;
            [[maybe_unused]] const auto written = write (startReport[1], &failed, 1);
            _exit (127);
        }
        _exit (child < 0 ? 1 : 0);
    }

    close (startReport[1]);
    int status = 0;
    while (waitpid (middle, &status, 0) < 0 && errno == EINTR) {}
    char report = 0;
    ssize_t got = 0;
    while ((got = read (startReport[0], &report, 1)) < 0 && errno == EINTR) {}
    close (startReport[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}
} // namespace VondSystem
