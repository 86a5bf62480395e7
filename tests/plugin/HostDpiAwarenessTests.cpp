/*
 * Checks the path test for the host that the DPI fix targets. It matches that host's name anywhere
 * in Windows or POSIX paths, in any letter case. It rejects other hosts, a misspelling and an
 * empty path. fixHostDpiAwareness returns false in the test runner itself.
 */
#include "plugin/HostDpiAwareness.h"

#include <gtest/gtest.h>

namespace
{
TEST (HostDpiFix, MatchesOnlyTheAudacityExecutable)
{
    const struct { const char* path; bool matches; } cases[] = {
        { "C:\\Program Files\\Audacity\\Audacity.exe", true },
        { "/usr/bin/audacity", true },
        { "/opt/AUDACITY-3/bin/host", true },
        { "/usr/bin/reaper", false },
        { "C:\\Program Files\\Steinberg\\Cubase 13\\Cubase13.exe", false },
        { "/usr/bin/audac1ty", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isDpiUnawareHostPath (c.path), c.matches) << c.path;

    EXPECT_FALSE (fixHostDpiAwareness()) << "the test runner is not that host";
}
} // namespace
