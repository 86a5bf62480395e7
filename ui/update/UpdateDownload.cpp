#include "ui/update/UpdateDownload.h"

#include <algorithm>

namespace quor
{
namespace
{
juce::String describeSize (juce::int64 bytes)
{
    return juce::File::descriptionOfSizeInBytes (bytes);
}

juce::String describeDuration (int milliseconds)
{
    return milliseconds % 1000 == 0 ? juce::String (milliseconds / 1000) + " s" : juce::String (milliseconds) + " ms";
}
} // namespace

// The platform's own time-outs are twice the watch's, so that the watch decides
// wherever a cancel ends a blocked call, and the platform ends the call where it
// cannot (Wine's WinINet).
UpdateDownload::UpdateDownload (const juce::URL& url, const juce::File& targetFile, const DownloadLimits& downloadLimits)
    : juce::Thread ("UpdateDownload"),
      target (targetFile),
      limits (downloadLimits),
      reply (std::make_shared<juce::WebInputStream> (url, true)),
      temporary (targetFile),
      watch (*reply, downloadLimits.readTimeoutMs)
{
    reply->withConnectionTimeout (2 * limits.readTimeoutMs).withNumRedirectsToFollow (5);
}

UpdateDownload::~UpdateDownload()
{
    cancel();
    stopThread (stopTimeoutMs);
}

void UpdateDownload::start()
{
    startThread();
}

void UpdateDownload::cancel()
{
    // The exit flag first: the thread takes a call ended by the cancel for one.
    signalThreadShouldExit();
    watch.cancelNow();
}

void UpdateDownload::run()
{
    const auto stream = reply;
    watch.start();
    const auto outcome = transfer (*stream);
    watch.stop (-1); // never by force: it may be closing the reply

    if (outcome != DownloadResult::succeeded)
    {
        temporary.deleteTemporaryFile();
        failureReason = describe (outcome);
    }
    juce::Logger::outputDebugString (outcome == DownloadResult::succeeded   ? juce::String ("Download completed successfully!")
                                     : outcome == DownloadResult::cancelled ? juce::String ("Download cancelled.")
                                                                            : "Download failed: " + failureReason + ".");
    result.store (outcome);
    stream->cancel();
}

// Everything up to the target being replaced by the whole reply.
DownloadResult UpdateDownload::transfer (juce::WebInputStream& stream)
{
    // A folder of that name is never replaced (on Windows, with all it holds).
    if (target.isDirectory())
        return DownloadResult::notWritable;

    const auto connected = ! threadShouldExit() && stream.connect (nullptr);
    if (threadShouldExit())
        return DownloadResult::cancelled;
    if (watch.hasFired())
        return DownloadResult::stalled;

    // A stream that came whole or cut short before connect returned is already in
    // the stream (an error on it then tells only that it was cut short).
    status = stream.getStatusCode();
    if (status != 200)
        return status > 0 ? DownloadResult::refused : DownloadResult::unreachable;
    if (! connected)
        return DownloadResult::unreachable;

    announced.store (stream.getTotalLength());
    replied.store (true);
    if (announced.load() > limits.maxBytes)
        return DownloadResult::tooLarge;

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return DownloadResult::notWritable;
        if (const auto copied = copyReply (stream, out); copied != DownloadResult::succeeded)
            return copied;
    }

    if (threadShouldExit())
        return DownloadResult::cancelled;
    // The stream's last flush does not report a write cut short (a full disk): the
    // file on disk must hold every byte.
    if (temporary.getFile().getSize() != received.load())
        return DownloadResult::notWritable;
    return temporary.overwriteTargetFileWithTemporary() ? DownloadResult::succeeded : DownloadResult::notWritable;
}

DownloadResult UpdateDownload::copyReply (juce::WebInputStream& stream, juce::FileOutputStream& out)
{
    const auto length = announced.load();
    while (length < 0 || received.load() < length)
    {
        const auto wanted = length < 0 ? chunkBytes : static_cast<int> (std::min<juce::int64> (chunkBytes, length - received.load()));
        const auto count = stream.read (buffer.get(), wanted);
        if (threadShouldExit())
            return DownloadResult::cancelled;
        if (count <= 0)
            break;

        watch.arrived();
        const auto total = received.load() + count;
        if (total > limits.maxBytes)
            return DownloadResult::tooLarge;
        if (! out.write (buffer.get(), static_cast<size_t> (count)))
            return DownloadResult::notWritable;
        received.store (total);
    }

    // A cancel by the watch ends the stream as an error, announced or not.
    const auto whole = length >= 0 ? received.load() == length : ! stream.isError();
    if (! whole)
        return watch.hasFired() ? DownloadResult::stalled : DownloadResult::connectionLost;

    out.flush();
    return out.getStatus().wasOk() ? DownloadResult::succeeded : DownloadResult::notWritable;
}

juce::String UpdateDownload::describe (DownloadResult outcome) const
{
    switch (outcome)
    {
        case DownloadResult::cancelled:      return "it was cancelled";
        case DownloadResult::unreachable:    return "the server could not be reached";
        case DownloadResult::refused:        return "the server answered with status " + juce::String (status);
        case DownloadResult::tooLarge:       return "the file is larger than " + describeSize (limits.maxBytes);
        case DownloadResult::stalled:        return "the transfer stalled: nothing arrived for " + describeDuration (limits.readTimeoutMs);
        case DownloadResult::notWritable:    return "the chosen file could not be written";
        case DownloadResult::connectionLost:
        {
            const auto length = announced.load();
            return "the connection was lost after " + describeSize (received.load())
                   + (length >= 0 ? " of " + describeSize (length) : juce::String());
        }
        case DownloadResult::running:
        case DownloadResult::succeeded:      break;
    }
    return {};
}
} // namespace quor
