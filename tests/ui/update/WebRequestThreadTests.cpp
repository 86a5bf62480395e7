/*
 * Tests the version request of quor::WebRequestThread against the shared local update server. Each
 * VersionRequest starts a thread on a service's version URL and records the body and status of its
 * single callback, signalling an event that wait() blocks on. The server is shared and keeps every
 * request, so tests count requests relative to what it held before. The cases cover 200 and error
 * bodies, the 64 KiB cap, a refused connection, and cancelling a hanging request.
 */
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/update/UpdateService.h"
#include "ui/update/WebRequestThread.h"

#include <gtest/gtest.h>

namespace
{
struct Reply
{
    juce::String body;
    // -1 stays only if no callback came, which tells it apart from the 0 reported for refused or
    // cut-off replies.
    int status = -1;
};

// Starts a version request and collects its one callback.
struct VersionRequest
{
    explicit VersionRequest (const juce::String& service)
        : thread (std::make_unique<quor::WebRequestThread> (quor::UpdateService::versionUrl (service),
                                                              [this] (juce::String body, int status)
                                                              {
                                                                  // Runs on the request thread; the event signal
                                                                  // orders these writes before wait() reads reply.
                                                                  reply = { body, status };
                                                                  ++calls;
                                                                  done.signal();
                                                              }))
    {
        // done, reply and calls are declared before thread, so they exist before it starts and
        // outlive its destruction.
        thread->startThread();
    }

    Reply wait()
    {
        // On a time-out the test fails but still returns the untouched reply, with status -1.
        EXPECT_TRUE (done.wait (20000)) << "no reply";
        return reply;
    }

    juce::WaitableEvent done;
    Reply reply;
    std::atomic<int> calls { 0 };
    std::unique_ptr<quor::WebRequestThread> thread;
};

class WebRequestThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    LocalUpdateServer& server = LocalUpdateServer::shared();
};

TEST_F (WebRequestThreadTest, ReportsTheBodyOfA200AndOnlyTheStatusOtherwise)
{
    struct Case { const char* scenario; const char* body; int status; };
    // Earlier tests' requests are still on the shared server; they are cut off by this count
    // below.
    const auto requestsBefore = server.requests().size();
    juce::StringArray expectedRequests;
    for (const auto& c : { Case { "current", "1.0.0", 200 }, { "current-line-break", "1.0.0\n", 200 },
                           { "newer", "1.1.0", 200 }, { "byte-order-mark", "", 200 }, { "missing", "", 404 },
                           { "cut-off", "", 0 } })   // 200, but ended before its announced length
    {
        expectedRequests.add ("POST /" + juce::String (c.scenario) + "/plugin-info/Kelvra.txt application/json");
        VersionRequest request (server.address (c.scenario));
        const auto reply = request.wait();
        EXPECT_EQ (reply.body, juce::String (c.body)) << c.scenario;
        EXPECT_EQ (reply.status, c.status) << c.scenario;
        // Destroying the thread first means no late second callback could arrive after calls is
        // checked.
        request.thread.reset();
        EXPECT_EQ (request.calls.load(), 1) << c.scenario;
    }

    // Each request was one POST to the version path, asking for JSON.
    auto requests = server.requests();
    requests.removeRange (0, requestsBefore);
    EXPECT_EQ (requests, expectedRequests) << requests.joinIntoString ("\n");
}

TEST_F (WebRequestThreadTest, AVersionReplyIsTakenOnlyUpTo64KiB)
{
    // The server sends a mebibyte of '2'.
    VersionRequest request (server.address ("long"));
    const auto reply = request.wait();
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body.length(), 64 * 1024);
    EXPECT_EQ (reply.body, juce::String::repeatedString ("2", 64 * 1024));
}

TEST_F (WebRequestThreadTest, ARefusedConnectionReportsStatusZero)
{
    VersionRequest request (LocalUpdateServer::refusingAddress());
    const auto reply = request.wait();
    EXPECT_EQ (reply.body, "");
    EXPECT_EQ (reply.status, 0);
}

// The server takes the request and never answers: destroying the thread cancels
// it instead of waiting out the 10 s time-out (and 4 s later killing the thread).
TEST_F (WebRequestThreadTest, DestroyingItEndsAHangingRequestAtOnce)
{
    const auto before = server.requests ("hang").size();
    VersionRequest request (server.address ("hang"));
    // Polls up to 250 × 20 ms = 5 s until the server logs the request, so the reset below meets a
    // request in flight.
    for (int i = 0; i < 250 && server.requests ("hang").size() == before; ++i)
        juce::Thread::sleep (20);
    ASSERT_EQ (server.requests ("hang").size(), before + 1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    request.thread.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (elapsed, LocalUpdateServer::millisecondsToEndACancelledRequest());
    // A cancelled request reports nothing, not even status 0.
    EXPECT_EQ (request.calls.load(), 0);
}

} // namespace
