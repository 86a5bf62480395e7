#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// What one download may take before it is refused.
struct DownloadLimits
{
    // The connection, and each wait for more of the reply: a server that sends under
    // 100 bytes/s for this long ends the transfer (curl judges the speed over its last
    // few seconds, so a stall ends some 6 s after that).
    int readTimeoutMs = 10000;
    // The whole transfer, from the request to its last byte, however steadily the
    // server sends; it ends within one read time-out after it passed.
    int deadlineMs = 60 * 1000;
    // The reply's size, announced or sent.
    juce::int64 maxBytes = juce::int64 { 256 } * 1024 * 1024;
};

// Fetches an update archive (HTTP POST with an empty body, up to 5 redirects) into
// a file. The reply is written to a temporary file beside the target, which takes
// its place only when a 200 reply has arrived whole (all the bytes it announced,
// without a transfer error) within the limits; any failure leaves an existing
// target untouched. The outcome goes to the debugger output.
bool downloadToFile (const juce::URL& url, const juce::File& target, const DownloadLimits& limits = {});
} // namespace quor
