#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// Fetches an update archive (HTTP POST with an empty body, up to 5 redirects) into
// a file. The reply is written to a temporary file beside the target, which takes
// its place only when a 200 reply has arrived whole (all the bytes it announced,
// without a transfer error); any failure leaves an existing target untouched.
// A server that sends under 100 bytes/s for timeoutMs ends the transfer (curl
// judges the speed over its last few seconds, so a stall ends some 6 s after
// that). The outcome goes to the debugger output.
bool downloadToFile (const juce::URL& url, const juce::File& target, int timeoutMs = 10000);
} // namespace quor
