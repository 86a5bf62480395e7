/*
 * Runs the local update server for the tests. On non-Windows builds it starts the script as a
 * child process and takes the port from the first line the script prints; on Windows the port is
 * read from a file. A port of 0, from a failed start or a line with no number, leaves isRunning
 * false. Requests reach the server only through URLs built on that port.
 */
#include "tests/ui/update/LocalUpdateServer.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

LocalUpdateServer& LocalUpdateServer::shared()
{
    // Built on first use and destroyed at program exit, when the destructor kills the child.
    static LocalUpdateServer server;
    return server;
}

LocalUpdateServer::LocalUpdateServer()
{
   #if JUCE_WINDOWS
    // Under Wine the server, a Linux program, cannot be a child whose output this
    // program reads: the test session starts it and keeps its port in a file.
    port = juce::File (KELVRA_UPDATE_SERVER_FILE).loadFileAsString().getIntValue();
   #else
    // Local requests never go through a proxy the environment may name.
    setenv ("no_proxy", "127.0.0.1", 1);
    setenv ("NO_PROXY", "127.0.0.1", 1);

    if (! process.start (juce::StringArray { KELVRA_PYTHON, KELVRA_UPDATE_SERVER_SCRIPT }, juce::ChildProcess::wantStdOut))
        return;

    juce::String firstLine;
    char c = 0;
    // Reads one byte at a time up to the first newline or the end of output, so a first line of
    // "8000" gives port 8000.
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        firstLine += c;
    port = firstLine.getIntValue();
   #endif
}

LocalUpdateServer::~LocalUpdateServer()
{
    if (process.isRunning())
        process.kill();
}

juce::String LocalUpdateServer::address (const juce::String& scenario) const
{
    return "http://127.0.0.1:" + juce::String (port) + "/" + scenario;
}

juce::StringArray LocalUpdateServer::requests() const
{
    const auto text = juce::URL ("http://127.0.0.1:" + juce::String (port) + "/log").readEntireTextStream();
    return juce::StringArray::fromLines (text.trimEnd());
}

juce::StringArray LocalUpdateServer::requests (const juce::String& scenario) const
{
    juce::StringArray matching;
    // The method is dropped by taking the text after the first space, so "GET /newer/x" matches
    // scenario "newer"; the trailing slash keeps "/newer-x" from matching.
    for (const auto& line : requests())
        if (line.fromFirstOccurrenceOf (" ", false, false).startsWith ("/" + scenario + "/"))
            matching.add (line);
    return matching;
}

juce::String LocalUpdateServer::archiveName()
{
   #if JUCE_WINDOWS
    return "Kelvra-Windows.zip";
   #else
    return "Kelvra-Linux.zip";
   #endif
}

juce::MemoryBlock LocalUpdateServer::archive()
{
    juce::MemoryBlock bytes (300000);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = static_cast<char> ((i * i + 7 * i) % 251);
    return bytes;
}

bool LocalUpdateServer::cancellingEndsABlockedCall()
{
   #if JUCE_WINDOWS
    return GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") == nullptr;
   #else
    return true;
   #endif
}

double LocalUpdateServer::millisecondsToEndACancelledRequest()
{
    return cancellingEndsABlockedCall() ? 3000.0 : 5000.0;
}

juce::String LocalUpdateServer::refusingAddress()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    // Port 0 lets the system pick a free port, and closing the listener at once leaves nothing
    // listening on it.
    const auto freePort = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String (freePort);
}
