#include "tests/common/VirtualDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace
{
pid_t serverPid = -1;

// With no window manager, JUCE's window set-up asks for atoms the server lacks;
// those errors are harmless, and Xlib's default handler would end the process.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

void stopServer()
{
    if (serverPid > 0)
    {
        kill (serverPid, SIGTERM);
        waitpid (serverPid, nullptr, 0);
        serverPid = -1;
    }
}
} // namespace

bool startVirtualDisplay (const char* screen)
{
    int fds[2];
    if (pipe (fds) != 0)
        return false;

    const auto pid = fork();
    if (pid < 0)
        return false;

    if (pid == 0)
    {
        close (fds[0]);
        // The server ends with the test process, however that ends, and keeps
        // none of its output streams open.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const auto devNull = open ("/dev/null", O_RDWR);
        for (const auto stream : { 0, 1, 2 })
            dup2 (devNull, stream);
        const auto fd = std::to_string (fds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                static_cast<char*> (nullptr));
        _exit (127);
    }

    close (fds[1]);
    std::string number;
    char c;
    while (read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (fds[0]);

    if (number.empty())
    {
        waitpid (pid, nullptr, 0);
        return false;
    }

    serverPid = pid;
    XSetErrorHandler (ignoreXErrors);
    std::atexit (stopServer);
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    return true;
}
