#include "ui/update/UpdateDownload.h"

#include <atomic>

namespace quor
{
namespace
{
void report (const juce::String& message)
{
    juce::Logger::outputDebugString (message);
}

// Cancels the reply once the deadline has passed. A thread of its own: while the
// transfer runs, the thread that asked for it waits inside the stream's reads.
class Deadline : private juce::Thread
{
public:
    Deadline (juce::WebInputStream& r, int ms) : juce::Thread ("DownloadDeadline"), reply (r), durationMs (ms)
    {
        startThread();
    }

    ~Deadline() override
    {
        over.signal();
        stopThread (10000);
    }

    bool hasPassed() const { return passed.load(); }

private:
    void run() override
    {
        if (over.wait (durationMs))
            return;
        passed.store (true);
        reply.cancel();
    }

    juce::WebInputStream& reply;
    const int durationMs;
    juce::WaitableEvent over;
    std::atomic<bool> passed { false };
};

juce::String describeBytes (juce::int64 bytes)
{
    return juce::String (bytes) + " bytes";
}

// Copies the whole reply, at most maxBytes of it; false when it was cut short, was
// larger or could not be written.
bool copyWhole (juce::WebInputStream& reply, juce::FileOutputStream& out, juce::int64 maxBytes)
{
    const auto announced = reply.getTotalLength();
    const auto written = out.writeFromInputStream (reply, maxBytes + 1);
    out.flush();

    if (out.getStatus().failed())
    {
        report ("Failed to write the output file.");
        return false;
    }
    if (written > maxBytes)
    {
        report ("Download refused: the reply is larger than " + describeBytes (maxBytes) + ".");
        return false;
    }
    if (reply.isError() || (announced >= 0 && written != announced))
    {
        report ("Download incomplete: " + juce::String (written) + " of "
                + (announced >= 0 ? juce::String (announced) : juce::String ("an unknown number of")) + " bytes.");
        return false;
    }
    return true;
}

// Everything up to the temporary file being complete; the deadline watches it all.
bool fetchInto (juce::WebInputStream& reply, juce::TemporaryFile& temporary, const DownloadLimits& limits)
{
    if (! reply.connect (nullptr) || reply.isError())
    {
        report ("Failed to open input stream.");
        return false;
    }
    if (const auto status = reply.getStatusCode(); status != 200)
    {
        report ("Download failed: the server answered " + juce::String (status) + ".");
        return false;
    }
    if (const auto announced = reply.getTotalLength(); announced > limits.maxBytes)
    {
        report ("Download refused: the reply announces " + describeBytes (announced) + ", more than "
                + describeBytes (limits.maxBytes) + ".");
        return false;
    }

    juce::FileOutputStream out (temporary.getFile(), 16384);
    if (! out.openedOk())
    {
        report ("Failed to open output file.");
        return false;
    }
    return copyWhole (reply, out, limits.maxBytes);
}
} // namespace

bool downloadToFile (const juce::URL& url, const juce::File& target, const DownloadLimits& limits)
{
    juce::WebInputStream reply (url, true);
    reply.withConnectionTimeout (limits.readTimeoutMs).withNumRedirectsToFollow (5);
    juce::TemporaryFile temporary (target);

    {
        const Deadline deadline (reply, limits.deadlineMs);
        if (! fetchInto (reply, temporary, limits))
        {
            if (deadline.hasPassed())
                report ("Download stopped: it took longer than " + juce::String (limits.deadlineMs) + " ms.");
            return false;
        }
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        report ("Failed to open output file.");
        return false;
    }
    report ("Download completed successfully!");
    return true;
}
} // namespace quor
