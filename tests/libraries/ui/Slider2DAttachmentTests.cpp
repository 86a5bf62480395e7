/*
 * Checks Slider2DAttachment, which binds one axis of a Slider2D pad to one parameter. The pad
 * follows host changes on its own axis without telling its listeners. Dragging, releasing or
 * double-clicking writes that axis back to the parameter as complete gestures. The fixture builds
 * a 100 x 50 pad with ranges matching "pan" and "depth" and one attachment per axis. pointerX and
 * pointerY turn a normalised value into the pixel where the thumb centre sits. Changes from other
 * threads are deferred to the message loop, changes while a mouse button is held leave the thumb,
 * and a destroyed attachment neither writes nor follows.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/Slider2DAttachment.h"

#include <gtest/gtest.h>

#include <thread>

using quor::Slider2D;
using quor::Slider2DAttachment;
using uitest::mouseAt;

namespace
{
// Counts every listener callback; the host-change test expects none.
struct SilentCounter : quor::Slider2DListener
{
    void valueChanged (Slider2D&) override { ++count; }
    void xValueChanged (Slider2D&) override { ++count; }
    void yValueChanged (Slider2D&) override { ++count; }
    int count = 0;
};

// Notes every repaint a pad asks for: on which thread, and the x value it would show.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (Slider2D& p) : pad (p) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return record(); }
    bool invalidate (const juce::Rectangle<int>&) override { return record(); }
    void releaseResources() override {}

    bool record()
    {
        requests.push_back ({ juce::MessageManager::getInstance()->isThisTheMessageThread(), pad.getValueNormalised().first });
        return true;
    }

    struct Request
    {
        bool onMessageThread;
        float x;
    };
    Slider2D& pad;
    std::vector<Request> requests;
};

// A pad whose x axis is "pan" (-1..1, default 0) and y axis "depth" (0..10, default 2.5).
class Slider2DAttachmentTest : public ::testing::Test
{
protected:
    Slider2DAttachmentTest()
    {
        pad.setSize (100, 50); // thumb 9: the centre travels 91 x 41 pixels from 4.5
        pad.rangeX = { -1.0f, 1.0f };
        pad.rangeY = { 0.0f, 10.0f };
        xAttachment = std::make_unique<Slider2DAttachment> (processor.state, "pan", pad, true);
        yAttachment = std::make_unique<Slider2DAttachment> (processor.state, "depth", pad, false);
    }

    // Pixel of the thumb centre for a normalised value: 0 maps to 4.5 and 1 to 95.5, so pointerX
    // (0.25) is 27.25.
    static float pointerX (float normalised) { return 4.5f + normalised * 91.0f; }
    static float pointerY (float normalised) { return 4.5f + normalised * 41.0f; }

    uitest::TestProcessor processor;
    Slider2D pad;
    std::unique_ptr<Slider2DAttachment> xAttachment, yAttachment;
};
} // namespace

TEST_F (Slider2DAttachmentTest, ThePadStartsAtTheParameters)
{
    // Pan 0 in -1..1 is 0.5 of the range.
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.5f);   // pan 0
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.25f); // depth 2.5
}

TEST_F (Slider2DAttachmentTest, HostChangesMoveTheOwnAxisSilently)
{
    SilentCounter counter;
    pad.addListener (&counter);

    processor.parameter ("pan").setValueNotifyingHost (0.75f); // pan 0.5
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.75f);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.25f);

    processor.parameter ("depth").setValueNotifyingHost (0.9f); // depth 9
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.75f);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.9f);

    // Neither host change reached a listener.
    EXPECT_EQ (counter.count, 0);
    pad.removeListener (&counter);
}

TEST_F (Slider2DAttachmentTest, HostChangesFromAnotherThreadArriveOnTheMessageThread)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    pad.setVisible (true); // a hidden pad asks for no repaint
    auto* repaints = new RepaintRecorder (pad);
    pad.setCachedComponentImage (repaints); // the pad owns it
    repaints->requests.clear();             // the pad's own repaint on taking it

    // Normalised 0 is pan -1, so the pad's normalised x becomes 0.
    std::thread automation ([this] { processor.parameter ("pan").setValueNotifyingHost (0.0f); });
    automation.join();
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.5f) << "nothing moves before the message loop runs";
    EXPECT_TRUE (repaints->requests.empty());

    uitest::deliverPendingMessages();
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.0f);
    // One repaint only, made on the message thread after the value was set.
    ASSERT_EQ (repaints->requests.size(), 1u);
    EXPECT_TRUE (repaints->requests[0].onMessageThread);
    EXPECT_FLOAT_EQ (repaints->requests[0].x, 0.0f) << "the repaint shows the new value";
}

TEST_F (Slider2DAttachmentTest, HostChangesWhileAMouseButtonIsHeldLeaveTheThumb)
{
    {
        // While the guard lives, a host change to pan leaves the thumb where it is.
        const uitest::HeldMouseButton held;
        processor.parameter ("pan").setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.5f);
    }
    EXPECT_FLOAT_EQ (processor.raw ("pan"), 1.0f); // the parameter itself did change
    processor.parameter ("depth").setValueNotifyingHost (0.5f);
    // With the button released, a depth change moves the pad again.
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.5f);
}

TEST_F (Slider2DAttachmentTest, DraggingWritesEachAxisAsACompleteGesture)
{
    uitest::HostRecorder pan (processor.parameter ("pan"));
    uitest::HostRecorder depth (processor.parameter ("depth"));

    // pointerX (0.25) is pan -1 + 0.25 x 2 = -0.5; pointerY (0.25) is depth 2.5, its current
    // value.
    pad.mouseDown (mouseAt (pad, pointerX (0.25f), pointerY (0.25f))); // x moves, y stays
    EXPECT_FLOAT_EQ (processor.raw ("pan"), -0.5f);
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 2.5f);
    EXPECT_EQ (pan.gestureStarts, 1);
    EXPECT_EQ (pan.gestureEnds, 1);
    EXPECT_EQ (depth.gestureStarts, 0); // unchanged: nothing written

    // pointerY (0.8) is depth 0.8 x 10 = 8.
    pad.mouseDrag (mouseAt (pad, pointerX (0.25f), pointerY (0.8f)));
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 8.0f);
    EXPECT_EQ (depth.gestureStarts, 1);
    // The drag left pan unchanged, so its gesture count stays at 1.
    EXPECT_EQ (pan.gestureStarts, 1);
    pad.mouseUp (mouseAt (pad, pointerX (0.25f), pointerY (0.8f)));
}

TEST_F (Slider2DAttachmentTest, NotifyOnlyOnReleaseWritesOnRelease)
{
    // With this flag set, values reach the parameters only on mouseUp.
    pad.notifyOnlyOnRelease = true;
    pad.mouseDown (mouseAt (pad, pointerX (1.0f), pointerY (1.0f)));
    pad.mouseDrag (mouseAt (pad, pointerX (0.75f), pointerY (0.0f)));
    EXPECT_FLOAT_EQ (processor.raw ("pan"), 0.0f);
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 2.5f);

    pad.mouseUp (mouseAt (pad, pointerX (0.75f), pointerY (0.0f)));
    // 0.75 of -1..1 is pan 0.5, and 0 of 0..10 is depth 0.
    EXPECT_FLOAT_EQ (processor.raw ("pan"), 0.5f);
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 0.0f);
}

TEST_F (Slider2DAttachmentTest, DoubleClickResetsOnlyTheOwnAxisOfEachAttachment)
{
    // Normalised 0.9 is pan 0.8, and 0.6 is depth 6.
    processor.parameter ("pan").setValueNotifyingHost (0.9f);
    processor.parameter ("depth").setValueNotifyingHost (0.6f);
    xAttachment.reset(); // only depth stays bound

    const auto thumb = pad.getThumbBounds().getCentre();
    pad.mouseDoubleClick (mouseAt (pad, thumb.x, thumb.y, 2));
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 2.5f);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.25f);
    // The x axis is unbound, so the pad keeps 0.9 and pan keeps 0.8; NEAR allows for float
    // rounding.
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.9f);
    EXPECT_NEAR (processor.raw ("pan"), 0.8f, 1.0e-6f);
}

// The default reaches the parameter as its own user value even when the pad's range
// differs from the parameter's.
TEST (Slider2DAttachmentRanges, DoubleClickPutsTheDefaultInThePadsOwnRange)
{
    uitest::TestProcessor processor;
    Slider2D pad;
    pad.setSize (100, 50);
    pad.rangeY = { 0.0f, 5.0f };
    Slider2DAttachment attachment (processor.state, "depth", pad, false);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.5f); // 2.5 of 0..5

    processor.parameter ("depth").setValueNotifyingHost (0.1f); // depth 1
    // Depth 1 in the pad's 0..5 range is 0.2.
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.2f);

    const auto thumb = pad.getThumbBounds().getCentre();
    pad.mouseDoubleClick (mouseAt (pad, thumb.x, thumb.y, 2));
    // The reset writes depth's default 2.5 to the parameter, and the pad shows it as 0.5 of its
    // own range.
    EXPECT_FLOAT_EQ (processor.raw ("depth"), 2.5f);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().second, 0.5f);
}

TEST (Slider2DAttachmentMissing, AnUnknownParameterLeavesThePadUnbound)
{
    uitest::TestProcessor processor;
    Slider2D pad;
    pad.setSize (100, 50);
    {
        Slider2DAttachment attachment (processor.state, "no_such_parameter", pad, true);
        pad.mouseDown (mouseAt (pad, 4.5f, 4.5f));
        pad.mouseUp (mouseAt (pad, 4.5f, 4.5f));
        pad.mouseDoubleClick (mouseAt (pad, 4.5f, 4.5f, 2));
        // With the id unknown, presses and a double-click at the top-left thumb position leave x
        // at 0.
        EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 0.0f);
    }
    // Pan was never bound, so it stays at its default 0.
    EXPECT_FLOAT_EQ (processor.raw ("pan"), 0.0f);
}

TEST (Slider2DAttachmentLifetime, AGoneAttachmentNeitherWritesNorFollows)
{
    uitest::TestProcessor processor;
    Slider2D pad;
    pad.setSize (100, 50);
    pad.rangeX = { -1.0f, 1.0f };
    {
        // The attachment is created and destroyed at once.
        Slider2DAttachment attachment (processor.state, "pan", pad, true);
    }
    // Neither direction is still connected: a synchronous notification from the pad does not reach
    // pan, and a host change to pan does not move the pad.
    pad.setValueNormalised ({ 1.0f, 0.5f }, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.raw ("pan"), 0.0f);
    processor.parameter ("pan").setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (pad.getValueNormalised().first, 1.0f);
}
