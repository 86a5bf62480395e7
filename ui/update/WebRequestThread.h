#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quor
{
// Runs one HTTP POST (empty body, "Accept: application/json") on its own thread
// and hands the outcome to the callback there: the body of a 200 reply (at most
// maxBodyBytes of it), or "" with the status (0 when no complete reply came).
// Destroying it cancels the request and waits for the thread, which ends within
// about a second of the cancel, long before stopThread's 4 s run out.
class WebRequestThread : public juce::Thread
{
public:
    using Callback = std::function<void (juce::String body, int status)>;

    static constexpr int maxBodyBytes = 64 * 1024;

    WebRequestThread (juce::URL url, Callback callback);
    ~WebRequestThread() override;

    void run() override;

private:
    Callback callback;
    std::atomic<std::shared_ptr<juce::WebInputStream>> currentStream;
    juce::URL url;
    int timeoutMs = 10000;

    JUCE_DECLARE_NON_COPYABLE (WebRequestThread)
};
} // namespace quor
