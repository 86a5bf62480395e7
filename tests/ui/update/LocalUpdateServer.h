#pragma once

#include <juce_core/juce_core.h>

// The stand-in web service of update_server.py, started on 127.0.0.1 on a free
// port for as long as this object lives.
class LocalUpdateServer
{
public:
    // One server for the whole test program: starting one takes a while.
    static LocalUpdateServer& shared();

    LocalUpdateServer();
    ~LocalUpdateServer();

    bool isRunning() const { return port > 0; }

    // The service address whose replies follow the given scenario (see the script).
    juce::String address (const juce::String& scenario) const;

    // One line per request the server has had: method, path, Accept header.
    juce::StringArray requests() const;

    // The requests so far whose path starts with "/" + scenario + "/".
    juce::StringArray requests (const juce::String& scenario) const;

    // The archive the server sends whole, and its name: the archive of the platform
    // the tests run on.
    static juce::MemoryBlock archive();
    static juce::String archiveName();

    // An address on which nothing listens, so connections are refused.
    static juce::String refusingAddress();

    // Whether cancelling a request ends a call blocked on this server at once. JUCE
    // cancels by closing the connection's handles, which does so with curl and with
    // Windows' WinINet; Wine's WinINet closes a connection only when its call returns.
    static bool cancellingEndsABlockedCall();

    // How long a request blocked on this server may take to end once it is cancelled:
    // under Wine, the request thread is stopped at the end of its 4 s wait.
    static double millisecondsToEndACancelledRequest();

private:
    juce::ChildProcess process;
    int port = 0;
};
