/*
 * Exercises a two-axis pad control by calling its mouse handlers directly with synthesised events
 * and by setting values in code. Each test then checks the stored normalised pair, the thumb
 * rectangle, rendered pixels or the exact sequence of announcements. The fixture wires two logging
 * listeners and all six callbacks into one shared log, so a test can compare the full order in
 * which callbacks and listeners are told. Positions follow one rule throughout: the thumb centre
 * travels from half a thumb in to half a thumb from the far edge, and value 1 lies at the right
 * and the bottom.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/Slider2D.h"

#include <gtest/gtest.h>

#include <cmath>

using quor::Slider2D;
using uitest::mouseAt;

namespace
{
// Writes every notification it hears into a shared log, tagged with its name.
struct LoggingListener : quor::Slider2DListener
{
    // Keeps a reference to the log, so the log must outlive the listener; the fixture declares its
    // log before its listeners, so the log is built first and destroyed last.
    LoggingListener (juce::StringArray& logTo, juce::String tag) : log (logTo), name (std::move (tag)) {}

    void xValueChanged (Slider2D&) override { log.add (name + ":x"); }
    void yValueChanged (Slider2D&) override { log.add (name + ":y"); }
    void valueChanged (Slider2D&) override { log.add (name + ":value"); }
    void doubleClicked (Slider2D&) override { log.add (name + ":double"); }
    void dragStarted (Slider2D&) override { log.add (name + ":start"); }
    void dragEnded (Slider2D&) override { log.add (name + ":end"); }

    juce::StringArray& log;
    juce::String name;
};

class Slider2DTest : public ::testing::Test
{
protected:
    // A 100 x 50 pad gets a 9-pixel thumb, which leaves 91 and 41 pixels of travel. Listeners A
    // and B are registered in that order, and that order fixes their order in every expected log.
    Slider2DTest()
    {
        pad.setSize (100, 50);
        pad.addListener (&first);
        pad.addListener (&second);
        pad.onXValueChange = [this] { log.add ("onX"); };
        pad.onYValueChange = [this] { log.add ("onY"); };
        pad.onValueChange = [this] { log.add ("onValue"); };
        pad.onDragStart = [this] { log.add ("onDragStart"); };
        pad.onDragEnd = [this] { log.add ("onDragEnd"); };
        pad.onDoubleClick = [this] { log.add ("onDoubleClick"); };
    }

    // The pad is declared first and destroyed last, so both listeners are unregistered before the
    // pad outlives them.
    ~Slider2DTest() override
    {
        pad.removeListener (&first);
        pad.removeListener (&second);
    }

    Slider2D pad;
    juce::StringArray log;
    LoggingListener first { log, "A" }, second { log, "B" };
};

void expectPair (Slider2D::ValuePair actual, float x, float y)
{
    EXPECT_NEAR (actual.first, x, 1.0e-6f);
    EXPECT_NEAR (actual.second, y, 1.0e-6f);
}
} // namespace

TEST (Slider2DThumb, SizeIsTheSmallerHalfSideCappedAtSevenPlusTwo)
{
    struct Case
    {
        int width, height;
        float thumb;
    };
    // Each case follows min(min(w, h) / 2, 7) + 2: 100 x 50 gives min(25, 7) + 2 = 9, 10 x 10
    // gives 5 + 2 = 7, 40 x 6 gives 3 + 2 = 5, and 0 x 0 gives 0 + 2 = 2.
    for (const auto c : { Case { 100, 50, 9.0f }, Case { 10, 10, 7.0f }, Case { 40, 6, 5.0f }, Case { 0, 0, 2.0f } })
    {
        Slider2D pad;
        pad.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (pad.getLookAndFeelMethods().getThumbSize (pad), c.thumb) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (pad.getThumbBounds().getWidth(), c.thumb);
    }
}

TEST_F (Slider2DTest, ThumbAtOneOneTouchesTheBottomRightCorner)
{
    // Value 1 on each axis puts the thumb's top left at the end of the travel: 100 - 9 = 91 and 50
    // - 9 = 41. Its far edges then meet the pad's right and bottom.
    pad.setValueNormalised ({ 1.0f, 1.0f }, juce::dontSendNotification);
    EXPECT_EQ (pad.getThumbBounds(), juce::Rectangle<float> (91.0f, 41.0f, 9.0f, 9.0f));

    pad.setValueNormalised ({ 0.0f, 0.0f }, juce::dontSendNotification);
    EXPECT_EQ (pad.getThumbBounds(), juce::Rectangle<float> (0.0f, 0.0f, 9.0f, 9.0f));
}

TEST_F (Slider2DTest, PressJumpsTheThumbToThePointerAndDragsClampToTheEdges)
{
    // Thumb 9, so the centre travels from 4.5 over 91 (x) and 41 (y) pixels.
    pad.mouseDown (mouseAt (pad, 4.5f + 0.25f * 91.0f, 4.5f + 0.75f * 41.0f));
    expectPair (pad.getValueNormalised(), 0.25f, 0.75f);
    EXPECT_TRUE (pad.isDragging());

    // Points far outside the pad clamp to the ends of the travel: x -40 gives 0 and y 400 gives 1.
    pad.mouseDrag (mouseAt (pad, -40.0f, 400.0f));
    expectPair (pad.getValueNormalised(), 0.0f, 1.0f);
    pad.mouseDrag (mouseAt (pad, 300.0f, -3.0f));
    expectPair (pad.getValueNormalised(), 1.0f, 0.0f);

    pad.mouseUp (mouseAt (pad, 300.0f, -3.0f));
    EXPECT_FALSE (pad.isDragging());
    pad.mouseDrag (mouseAt (pad, 50.0f, 25.0f)); // no drag running: ignored
    expectPair (pad.getValueNormalised(), 1.0f, 0.0f);
}

TEST_F (Slider2DTest, ADragTellsCallbacksAndListenersInTheirOrder)
{
    pad.mouseDown (mouseAt (pad, 4.5f, 25.0f)); // x to 0, y stays 0.5
    pad.mouseUp (mouseAt (pad, 4.5f, 25.0f));

    // Start and end go to the callback before the listeners, while axis and value changes go to
    // the listeners first and the callback last. The x change is announced before the combined
    // value.
    const juce::StringArray expected { "onDragStart", "A:start", "B:start", "A:x", "B:x", "onX",
                                       "A:value",     "B:value", "onValue", "onDragEnd", "A:end", "B:end" };
    EXPECT_EQ (log, expected);
}

TEST_F (Slider2DTest, AnnouncesOnlyTheAxesThatChanged)
{
    // The pad starts at (0.5, 0.5), so setting that same pair changes nothing and announces
    // nothing.
    pad.setValueNormalised ({ 0.5f, 0.5f }, juce::sendNotificationSync);
    EXPECT_TRUE (log.isEmpty());

    pad.setValueNormalised ({ 0.5f + 1.0e-9f, 0.5f }, juce::sendNotificationSync); // within 1e-8
    EXPECT_TRUE (log.isEmpty());

    pad.setValueNormalised ({ 0.2f, 0.5f }, juce::sendNotificationSync);
    EXPECT_EQ (log, (juce::StringArray { "A:x", "B:x", "onX", "A:value", "B:value", "onValue" }));

    log.clear();
    // Plain sendNotification is delivered at once here, without running pending messages, and this
    // time only y is announced.
    pad.setValueNormalised ({ 0.2f, 0.9f }, juce::sendNotification);
    EXPECT_EQ (log, (juce::StringArray { "A:y", "B:y", "onY", "A:value", "B:value", "onValue" }));

    log.clear();
    pad.setValueNormalised ({ 0.3f, 0.1f }, juce::dontSendNotification);
    EXPECT_TRUE (log.isEmpty());
    expectPair (pad.getValueNormalised(), 0.3f, 0.1f);
}

TEST_F (Slider2DTest, StoresValuesUnclampedButIgnoresNonFiniteOnes)
{
    pad.setValueNormalised ({ 1.5f, -0.5f }, juce::dontSendNotification);
    expectPair (pad.getValueNormalised(), 1.5f, -0.5f);

    // A NaN or an infinity in either half rejects the whole pair: the finite half is not taken
    // either, and nothing is announced.
    pad.setValueNormalised ({ std::nanf (""), 0.3f }, juce::sendNotificationSync);
    pad.setValueNormalised ({ 0.3f, std::numeric_limits<float>::infinity() }, juce::sendNotificationSync);
    expectPair (pad.getValueNormalised(), 1.5f, -0.5f);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (Slider2DTest, UserValuesMapThroughTheRanges)
{
    // rangeX maps -1 to 1 onto 0 to 1, so 0.5 becomes (0.5 + 1) / 2 = 0.75. rangeY runs from 20 to
    // 20000 with interval 0 and skew 0.25, and its end maps to 1. Calling setValue without a
    // notification argument leaves the log empty.
    pad.rangeX = { -1.0f, 1.0f };
    pad.rangeY = { 20.0f, 20000.0f, 0.0f, 0.25f };
    pad.setValue ({ 0.5f, 20000.0f });
    expectPair (pad.getValueNormalised(), 0.75f, 1.0f);
    EXPECT_FLOAT_EQ (pad.getValue().first, 0.5f);
    EXPECT_FLOAT_EQ (pad.getValue().second, 20000.0f);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (Slider2DTest, AsynchronousAnnouncementArrivesLaterAndIsDroppedWithThePad)
{
    // The value is stored at once, but the announcements wait on the message queue until pending
    // messages are delivered.
    pad.setValueNormalised ({ 0.1f, 0.5f }, juce::sendNotificationAsync);
    expectPair (pad.getValueNormalised(), 0.1f, 0.5f);
    EXPECT_TRUE (log.isEmpty());
    uitest::deliverPendingMessages();
    EXPECT_EQ (log, (juce::StringArray { "A:x", "B:x", "onX", "A:value", "B:value", "onValue" }));

    juce::StringArray otherLog;
    {
        // This pad is destroyed while its asynchronous announcement is still queued, and the later
        // delivery must not reach its callback.
        Slider2D gone;
        gone.onValueChange = [&otherLog] { otherLog.add ("onValue"); };
        gone.setValueNormalised ({ 0.0f, 0.0f }, juce::sendNotificationAsync);
    }
    uitest::deliverPendingMessages();
    EXPECT_TRUE (otherLog.isEmpty());
}

TEST_F (Slider2DTest, DragFromThumbOnlyIgnoresPressesOnTheEmptyPad)
{
    pad.dragFromThumbOnly = true; // thumb at (45.5, 20.5) .. (54.5, 29.5)
    pad.mouseDown (mouseAt (pad, 10.0f, 10.0f));
    pad.mouseDrag (mouseAt (pad, 20.0f, 10.0f));
    // A press off the thumb starts no drag, so the next drag event leaves the value at (0.5, 0.5)
    // and nothing is announced.
    expectPair (pad.getValueNormalised(), 0.5f, 0.5f);
    EXPECT_FALSE (pad.isDragging());
    EXPECT_TRUE (log.isEmpty());

    pad.mouseDown (mouseAt (pad, 54.5f, 25.0f)); // the right edge is outside
    EXPECT_FALSE (pad.isDragging());

    pad.mouseDown (mouseAt (pad, 45.5f, 20.5f)); // the top left edge is inside
    EXPECT_TRUE (pad.isDragging());
    pad.mouseDrag (mouseAt (pad, 4.5f, 4.5f));
    expectPair (pad.getValueNormalised(), 0.0f, 0.0f);
}

TEST_F (Slider2DTest, NotifyOnlyOnReleaseAnnouncesOneValueChangeOnRelease)
{
    pad.notifyOnlyOnRelease = true;
    pad.mouseDown (mouseAt (pad, 4.5f, 4.5f));
    pad.mouseDrag (mouseAt (pad, 95.5f, 45.5f));
    expectPair (pad.getValueNormalised(), 1.0f, 1.0f);
    EXPECT_EQ (log, (juce::StringArray { "onDragStart", "A:start", "B:start" }));

    log.clear();
    pad.mouseUp (mouseAt (pad, 95.5f, 45.5f));
    // The release announces the end first, then a single combined value change without any
    // per-axis announcements.
    EXPECT_EQ (log, (juce::StringArray { "onDragEnd", "A:end", "B:end", "A:value", "B:value", "onValue" }));

    log.clear();
    pad.mouseUp (mouseAt (pad, 95.5f, 45.5f)); // a release that ended no drag announces too
    EXPECT_EQ (log, (juce::StringArray { "A:value", "B:value", "onValue" }));
}

TEST_F (Slider2DTest, DoubleClickOnTheThumbIsReportedAndChangesNothing)
{
    // The point (10, 10) lies off the thumb, which spans 45.5 to 54.5 by 20.5 to 29.5 at the
    // default value, so nothing is reported.
    pad.mouseDoubleClick (mouseAt (pad, 10.0f, 10.0f, 2));
    EXPECT_TRUE (log.isEmpty());

    pad.mouseDoubleClick (mouseAt (pad, 50.0f, 25.0f, 2));
    EXPECT_EQ (log, (juce::StringArray { "onDoubleClick", "A:double", "B:double" }));
    expectPair (pad.getValueNormalised(), 0.5f, 0.5f);
}

// A pad no larger than its thumb on an axis has no travel there: a drag keeps that
// axis (the formula would divide by zero) and still moves the other one.
TEST (Slider2DNoTravel, ADragKeepsTheAxisWithoutTravel)
{
    Slider2D narrow; // thumb min (2, 20, 7) + 2 = 4: exactly the width
    narrow.setSize (4, 40);
    // The y travel is 40 - 4 = 36, so a centre at 2 + 0.25 × 36 maps to 0.25, while x keeps its
    // default 0.5.
    narrow.mouseDown (mouseAt (narrow, 3.0f, 2.0f + 0.25f * 36.0f));
    expectPair (narrow.getValueNormalised(), 0.5f, 0.25f);
    // With no travel the thumb sits at x 0 whatever x holds, and 0.25 × 36 = 9 places its top.
    EXPECT_EQ (narrow.getThumbBounds(), juce::Rectangle<float> (0.0f, 9.0f, 4.0f, 4.0f));

    Slider2D empty; // 0 x 0: thumb 2, no travel on either axis
    int announcements = 0;
    empty.onValueChange = [&announcements] { ++announcements; };
    empty.mouseDown (mouseAt (empty, 1.0f, 1.0f));
    empty.mouseDrag (mouseAt (empty, 7.0f, -3.0f));
    expectPair (empty.getValueNormalised(), 0.5f, 0.5f);
    EXPECT_EQ (announcements, 0);
}

TEST_F (Slider2DTest, ListenerRemovedDuringANotificationIsSkippedAndTheRestStillHear)
{
    struct Remover : quor::Slider2DListener
    {
        // During the value round this listener removes itself and the victim, which comes later in
        // the list.
        void valueChanged (Slider2D& s) override
        {
            s.removeListener (this);
            s.removeListener (victim);
        }
        quor::Slider2DListener* victim = nullptr;
    };

    Remover remover;
    LoggingListener third { log, "C" };
    pad.removeListener (&second);
    pad.addListener (&remover);
    pad.addListener (&second);
    pad.addListener (&third);
    remover.victim = &second; // A, remover, B, C: B goes before its turn

    pad.setValueNormalised ({ 0.0f, 0.5f }, juce::sendNotificationSync);
    // Every listener hears x, because removal happens only in the value round. B misses its value
    // announcement, and C, which comes after it, still gets one.
    EXPECT_EQ (log, (juce::StringArray { "A:x", "B:x", "C:x", "onX", "A:value", "C:value", "onValue" }));
    pad.removeListener (&third);
}

TEST (Slider2DLifetime, APadDeletedByItsListenerEndsTheAnnouncement)
{
    auto pad = std::make_unique<Slider2D>();
    int laterCalls = 0;
    struct Deleter : quor::Slider2DListener
    {
        void xValueChanged (Slider2D&) override { owner.reset(); }
        std::unique_ptr<Slider2D>& owner;
        explicit Deleter (std::unique_ptr<Slider2D>& o) : owner (o) {}
    } deleter (pad);
    pad->addListener (&deleter);
    pad->onXValueChange = [&laterCalls] { ++laterCalls; };

    // The first x listener deletes the pad, so the x callback that would come after it is never
    // called.
    pad->setValueNormalised ({ 0.0f, 0.0f }, juce::sendNotificationSync);
    EXPECT_EQ (pad, nullptr);
    EXPECT_EQ (laterCalls, 0);
}

TEST (Slider2DLook, ALookAndFeelWithTheMethodsDrawsAndSizesThePad)
{
    struct BigThumbLook : juce::LookAndFeel_V4, Slider2D::LookAndFeelMethods
    {
        float getThumbSize (Slider2D&) override { return 20.0f; }
    } look;

    Slider2D pad;
    pad.setSize (100, 50);
    pad.setLookAndFeel (&look);
    pad.setValueNormalised ({ 1.0f, 1.0f }, juce::dontSendNotification);
    // A 20-pixel thumb leaves 80 by 30 pixels of travel, so value (1, 1) puts the top left at (80,
    // 30).
    EXPECT_EQ (pad.getThumbBounds(), juce::Rectangle<float> (80.0f, 30.0f, 20.0f, 20.0f));
    pad.setLookAndFeel (nullptr);
}

TEST (Slider2DLook, RendersTheRoundedPadAndTheThumbInItsOwnColours)
{
    juce::Component parent;
    parent.setColour (Slider2D::backgroundColourId, juce::Colours::red); // not inherited
    Slider2D pad;
    parent.addAndMakeVisible (pad);
    pad.setBounds (0, 0, 100, 50);
    pad.setColour (Slider2D::thumbColourId, juce::Colour (0xff00ff00));

    const auto image = uitest::snapshot (pad);
    EXPECT_EQ (image.getPixelAt (50, 25), juce::Colour (0xff00ff00)); // thumb centre
    const auto background = image.getPixelAt (10, 40);
    // The point (10, 40) lies on the pad away from the thumb, so it shows the pad's own background
    // colour and not the parent's red.
    EXPECT_EQ (background, pad.getPadColour (Slider2D::backgroundColourId));
    EXPECT_NE (background, juce::Colours::red);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128); // rounded corner, radius 4.5
    EXPECT_EQ (image.getPixelAt (5, 0).getAlpha(), 255);
}
