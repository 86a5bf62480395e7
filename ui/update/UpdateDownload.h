#pragma once

#include "ui/update/StallWatch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace quor
{
// What one download may take before it is refused. There is no bound on the whole
// transfer: a reply that keeps arriving may take as long as it needs.
struct DownloadLimits
{
    // The connection, and each wait for more of the reply: when nothing (less than one
    // read, UpdateDownload::chunkBytes) has come for this long, the transfer has stalled
    // and ends. Where a cancel cannot end a blocked call (Wine's WinINet), the
    // platform's own time-out, twice this, ends it.
    int readTimeoutMs = 10000;
    // The reply's size, announced or sent.
    juce::int64 maxBytes = juce::int64 { 256 } * 1024 * 1024;
};

// How a download ended.
enum class DownloadResult
{
    running,
    succeeded,
    cancelled,
    unreachable,     // no connection, or no reply
    refused,         // a status other than 200
    tooLarge,
    connectionLost,  // the reply ended before all of it came
    stalled,
    notWritable
};

// Fetches an update archive (HTTP POST with an empty body, up to 5 redirects) into a
// file, on a thread of its own. The reply goes to a temporary file beside the target,
// which takes its place only when a 200 reply has arrived whole (all the bytes it
// announced, without a transfer error) within the limits; any failure or a cancel
// leaves an existing target untouched and removes the temporary file. The outcome
// also goes to the debugger output. Only the download's own threads call the network,
// its connection closed included.
class UpdateDownload : private juce::Thread
{
public:
    UpdateDownload (const juce::URL& url, const juce::File& target, const DownloadLimits& limits = {});
    // Cancels, then waits for the thread at most stopTimeoutMs (after which JUCE stops
    // it by force, and the reply it holds is never closed).
    ~UpdateDownload() override;

    void start();
    // Returns at once; the thread ends as soon as the call it waits in returns.
    void cancel();

    // Running until the transfer has ended, then final.
    DownloadResult getResult() const { return result.load(); }
    bool hasEnded() const { return getResult() != DownloadResult::running; }
    // The transfer has ended and its connection is closed: deleting it waits for nothing.
    bool hasStopped() const { return hasEnded() && ! isThreadRunning(); }
    // Once it has ended in a failure, what went wrong, for a person: "the server
    // answered with status 404".
    const juce::String& getFailureReason() const { return failureReason; }

    // True once a 200 reply has come, from which the bytes are taken.
    bool hasReply() const { return replied.load(); }
    juce::int64 getBytesReceived() const { return received.load(); }
    // The length the reply announced; -1 before the reply or when it announces none.
    juce::int64 getBytesAnnounced() const { return announced.load(); }

    const juce::File& getTemporaryFile() const { return temporary.getFile(); }

    // One read of the reply. A read returns once it is full or the reply has ended, so
    // this is also what must come within the read time-out. Small reads cost: JUCE's
    // Linux stream moves the rest of its buffer after every read.
    static constexpr int chunkBytes = 16384;
    static constexpr int stopTimeoutMs = 4000;

private:
    void run() override;
    DownloadResult transfer (juce::WebInputStream& stream);
    DownloadResult copyReply (juce::WebInputStream& stream, juce::FileOutputStream& out);
    juce::String describe (DownloadResult) const;

    const juce::File target;
    const DownloadLimits limits;
    // Shared with the thread, which keeps it if it is stopped by force.
    const std::shared_ptr<juce::WebInputStream> reply;
    juce::TemporaryFile temporary;
    StallWatch watch;
    juce::HeapBlock<char> buffer { chunkBytes };
    std::atomic<bool> replied { false };
    std::atomic<juce::int64> received { 0 }, announced { -1 };
    std::atomic<DownloadResult> result { DownloadResult::running };
    int status = 0;
    juce::String failureReason;

    JUCE_DECLARE_NON_COPYABLE (UpdateDownload)
};
} // namespace quor
