/*
 * Tests AdsrVisualizer, the envelope view of one operator, by driving it through a
 * KelvraAudioProcessor's parameter state. The fixture sizes the view, shows operator 2 and writes
 * envelope values in real units, then renders images to check handle positions, second lines, fill
 * alpha and accent colour. Mouse events are sent straight to the view's handlers to drag handles,
 * and the written parameters are read back. The tests also pin down that the time axis is frozen
 * while a button is held and rescaled after release, and that repaints are posted asynchronously.
 */
#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterIds.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/editor/AdsrVisualizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// 444 x 224 gives unit 2, inset 12 and an inner area of 420 x 200 pixels.
constexpr int viewWidth = 444, viewHeight = 224;
// Derived from the view size: 444 − 2 × 12 = 420 and 224 − 2 × 12 = 200, so all three must change
// together with viewWidth and viewHeight.
constexpr float inset = 12.0f, innerWidth = 420.0f, innerHeight = 200.0f;

// The accent the view falls back to when no CustomLAF supplies one. Handles and curve are painted
// opaque in it, so isAccent can compare pixels exactly.
const juce::Colour accent { 0xFFCF5C36 };

// A left-button event as the mouse source would send it.
juce::MouseEvent pointerEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, bool dragged)
{
    // One timestamp serves as both event time and press time, with a click count of 1.
    const auto time = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, downAt, time, 1, dragged };
}

// Calls the handlers directly, so no peer or hit-testing is involved. Every drag carries `from` as
// its press position, and the release comes at the last point reached, or at `from` if the path is
// empty.
void pressAndDrag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
{
    c.mouseDown (pointerEvent (c, from, from, false));
    auto last = from;
    for (auto to : path)
        c.mouseDrag (pointerEvent (c, last = to, from, true));
    c.mouseUp (pointerEvent (c, last, from, true));
}

// Three times in seconds and a sustain level from 0 to 1, in the parameters' own units.
struct Envelope
{
    float attack, decay, sustain, release;
};

// Members are initialised in declaration order, so the processor must stay above the view that is
// built from its valueTreeState.
struct EnvelopeView : ::testing::Test
{
    EnvelopeView()
    {
        view.setSize (viewWidth, viewHeight);
        view.setOperator (2);
        // Span 1 + 2 + 0.5 = 3.5 s over 420 px, which the drag tests' pixel arithmetic assumes.
        set (2, { 1.0f, 2.0f, 0.5f, 0.5f });
    }

    juce::RangedAudioParameter& parameter (int op, ParameterIds::OperatorField field)
    {
        // Dereferences without a check, so op and field must name an existing parameter.
        return *processor.valueTreeState.getParameter (ParameterIds::op (op, field));
    }
    float get (int op, ParameterIds::OperatorField field)
    {
        auto& p = parameter (op, field);
        // Reads back through the parameter's range, so any snapping shows up here;
        // expectEnvelope's tolerances absorb it.
        return p.convertFrom0to1 (p.getValue());
    }
    void setValue (int op, ParameterIds::OperatorField field, float value)
    {
        auto& p = parameter (op, field);
        // Notifies listeners, which is how the view learns of changes in
        // ListensOnlyToTheOperatorShown.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
    void set (int op, Envelope e)
    {
        setValue (op, ParameterIds::attack, e.attack);
        setValue (op, ParameterIds::decay, e.decay);
        setValue (op, ParameterIds::sustain, e.sustain);
        setValue (op, ParameterIds::release, e.release);
    }
    Envelope envelope (int op)
    {
        return { get (op, ParameterIds::attack), get (op, ParameterIds::decay), get (op, ParameterIds::sustain),
                 get (op, ParameterIds::release) };
    }

    juce::MouseEvent event (juce::Point<float> position, juce::Point<float> downAt, bool dragged)
    {
        return pointerEvent (view, position, downAt, dragged);
    }
    void drag (juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        // Without a paint every handle would still sit at 0, and presses would hit the wrong
        // handle.
        UiTest::render (view);   // painting places the handles
        pressAndDrag (view, from, path);
    }

    KelvraAudioProcessor processor;
    AdsrVisualizer view { processor.valueTreeState };
};

// Inner coordinates to component pixels.
juce::Point<float> at (float innerX, float innerY)
{
    // For example, at (0, 0) is component pixel (12, 12).
    return { inset + innerX, inset + innerY };
}

bool isAccent (const juce::Image& image, juce::Point<float> p)
{
    // Truncates to integer pixels and requires an exact colour match.
    return image.getPixelAt ((int) p.x, (int) p.y) == accent;
}

// The expected handle centres for an envelope, in component pixels (the time axis as painted).
std::array<juce::Point<float>, 4> handles (Envelope e, float span)
{
    // With 1, 2, 0.5, 0.5 over 3.5 s: attackX = 120, decayX = 360 and releaseX = 420. Sustain
    // takes no width, so the release end follows the decay point directly.
    const auto attackX = e.attack / span * innerWidth;
    const auto decayX = attackX + e.decay / span * innerWidth;
    const auto releaseX = decayX + e.release / span * innerWidth;
    // The decay point's height is the sustain level; for 0.5 that is inner y 100, component (372,
    // 112).
    return { at (0.0f, innerHeight), at (attackX, 0.0f), at (decayX, innerHeight - e.sustain * innerHeight),
             at (releaseX, innerHeight) };
}

void expectEnvelope (Envelope actual, Envelope expected)
{
    // Times may be off by 0.6 ms and sustain by about 0.005.
    EXPECT_NEAR (actual.attack, expected.attack, 0.0006f);
    EXPECT_NEAR (actual.decay, expected.decay, 0.0006f);
    EXPECT_NEAR (actual.sustain, expected.sustain, 0.0051f);
    EXPECT_NEAR (actual.release, expected.release, 0.0006f);
}
} // namespace

TEST_F (EnvelopeView, HandlesSitOnTheTimeAxisOfAttackDecayAndRelease)
{
    // Each span equals attack + decay + release, e.g. 0.001 × 3 = 0.003.
    const struct { Envelope envelope; float span; } cases[] {
        { { 1.0f, 2.0f, 0.5f, 0.5f }, 3.5f },          // attack peak at 1/3.5 of the width
        { { 0.001f, 0.001f, 1.0f, 0.001f }, 0.003f },  // thirds of the width
        { { 0.25f, 0.5f, 0.0f, 1.25f }, 2.0f },
    };
    for (const auto& c : cases)
    {
        set (2, c.envelope);
        const auto image = UiTest::render (view);
        const auto expected = handles (c.envelope, c.span);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE (isAccent (image, expected[i])) << "handle " << i << " of span " << c.span;

        // The handles (radius 12 px = the inset) reach the edges of the view, and nothing lies beyond.
        EXPECT_EQ (UiTest::inkBounds (image), view.getLocalBounds());
    }
}

TEST_F (EnvelopeView, DrawsOneFaintLinePerWholeSecond)
{
    // Under the curve the area fill is the same along a row; a second line lightens its column.
    const auto lineAt = [] (const juce::Image& image, int x)
    {
        // Row at inner y 150 (component 162), below the sustain level of the default envelope and
        // so inside the fill.
        const int y = (int) (inset + 150.0f);
        const auto line = image.getPixelAt (x, y);
        // Green must exceed the pixels 6 px either side by more than 2 for a line to count.
        return line.getGreen() > image.getPixelAt (x - 6, y).getGreen() + 2
               && line.getGreen() > image.getPixelAt (x + 6, y).getGreen() + 2;
    };

    auto image = UiTest::render (view);   // span 3.5 s: lines at 1, 2 and 3 s
    for (float second : { 1.0f, 2.0f, 3.0f })
        EXPECT_TRUE (lineAt (image, (int) (inset + second / 3.5f * innerWidth))) << second << " s";
    for (float between : { 0.5f, 1.5f, 2.5f, 2.75f })
        EXPECT_FALSE (lineAt (image, (int) (inset + between / 3.5f * innerWidth))) << between << " s";

    set (2, { 0.001f, 0.001f, 0.5f, 0.001f });   // span 0.003 s: none
    image = UiTest::render (view);
    // No whole second fits in 0.003 s, so no column from 20 to 423 may show a line.
    for (int x = 20; x < viewWidth - 20; x += 5)
        EXPECT_FALSE (lineAt (image, x)) << x;
}

TEST_F (EnvelopeView, FillFadesBelowTheMiddleAndTakesTheAccentOfTheLookInEffect)
{
    // Near-zero attack and release, with sustain 1, keep the curve on the top row across almost
    // the whole width.
    set (2, { 0.001f, 2.0f, 1.0f, 0.001f });   // a flat top: the whole width under the curve
    auto alphaAt = [] (const juce::Image& image, float innerY)
    { return (int) image.getPixelAt ((int) (inset + 300.0f), (int) (inset + innerY)).getAlpha(); };

    auto image = UiTest::render (view);
    // Inner y 40 is above the middle, where the fill alpha is constant.
    EXPECT_NEAR (alphaAt (image, 40.0f), 0x57, 2);                  // uniform above the middle
    // 62% of the way into the lower half the alpha falls to about half.
    EXPECT_NEAR (alphaAt (image, 100.0f + 0.62f * 100.0f), 0x2B, 2);
    EXPECT_LE (alphaAt (image, 199.0f), 2);
    EXPECT_TRUE (isAccent (image, at (300.0f, 0.0f)));              // the curve on the top

    // A CustomLAF with another accent (through a parent) is followed; another look is not.
    struct OtherAccent : CustomLAF { OtherAccent() { accentColour = juce::Colour (0xFF3080C0); } };
    // The look is set on a parent; the view has none of its own, so it takes the parent's.
    OtherAccent look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.addAndMakeVisible (view);
    image = UiTest::render (view);
    EXPECT_EQ (image.getPixelAt ((int) (inset + 300.0f), (int) inset), juce::Colour (0xFF3080C0));

    juce::LookAndFeel_V4 plain;
    parent.setLookAndFeel (&plain);
    image = UiTest::render (view);
    // With a look that is not a CustomLAF, the view returns to the default accent.
    EXPECT_EQ (image.getPixelAt ((int) (inset + 300.0f), (int) inset), accent);
    // Detaches the fixture's view so it does not keep a parent local to this test.
    parent.removeChildComponent (&view);
}

TEST_F (EnvelopeView, DraggingAHandleWritesItsStageThroughTheTimeAxisOnScreen)
{
    // Span 3.5 s over 420 px: 1 px = 1/120 s. Attack peak at x 120, decay point (360, 100), release at 420.
    const auto start = at (0.0f, innerHeight), peak = at (120.0f, 0.0f), decayPoint = at (360.0f, 100.0f),
               end = at (420.0f, innerHeight);
    // Start and peak handles both set attack; the peak's height is ignored. Attack and release
    // clamp to 0.001 to 5 s and sustain to 0 to 1. The decay point at (300, 50) gives decay (300 −
    // 120) / 120 = 1.5 and sustain 1 − 50 / 200 = 0.75. The release end uses only x: (390 − 360) /
    // 120 = 0.25.
    const struct { const char* what; juce::Point<float> from, to; Envelope expected; } cases[] {
        { "start handle", start, at (60.0f, innerHeight), { 0.5f, 2.0f, 0.5f, 0.5f } },
        { "peak handle", peak, at (60.0f, 90.0f), { 0.5f, 2.0f, 0.5f, 0.5f } },
        { "peak past the left", peak, at (-50.0f, 0.0f), { 0.001f, 2.0f, 0.5f, 0.5f } },
        { "peak far right", peak, at (5000.0f, 0.0f), { 5.0f, 2.0f, 0.5f, 0.5f } },
        { "decay point", decayPoint, at (300.0f, 50.0f), { 1.0f, 1.5f, 0.75f, 0.5f } },
        { "decay point above the top", decayPoint, at (360.0f, -100.0f), { 1.0f, 2.0f, 1.0f, 0.5f } },
        { "decay point below the bottom", decayPoint, at (360.0f, 900.0f), { 1.0f, 2.0f, 0.0f, 0.5f } },
        { "release end", end, at (390.0f, 150.0f), { 1.0f, 2.0f, 0.5f, 0.25f } },
        { "release end far right", end, at (5000.0f, innerHeight), { 1.0f, 2.0f, 0.5f, 5.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset each case, because every drag changes both the values and the span.
        set (2, { 1.0f, 2.0f, 0.5f, 0.5f });
        drag (c.from, { c.to });
        expectEnvelope (envelope (2), c.expected);
    }
}

TEST_F (EnvelopeView, PressingAwayFromEveryHandleWritesNothing)
{
    // The hit radius is 12 units (24 px) around a handle centre.
    const auto end = at (420.0f, innerHeight);
    // The end handle is at component (432, 212). A press 23 px left of it is inside the 24 px
    // radius and 25 px is outside; the last two points are near no handle.
    const struct { juce::Point<float> press; bool hits; } cases[] {
        { end - juce::Point<float> (23.0f, 0.0f), true },
        { end - juce::Point<float> (25.0f, 0.0f), false },
        { at (240.0f, 120.0f), false },
        { at (240.0f, -6.0f), false },
    };
    for (const auto& c : cases)
    {
        set (2, { 1.0f, 2.0f, 0.5f, 0.5f });
        // The path ends at inner x 395, so a hit leaves release at (395 − 360) / 120 = 35 / 120 s,
        // whatever the first point set.
        drag (c.press, { at (300.0f, 180.0f), at (395.0f, 150.0f) });
        const auto after = envelope (2);
        // Release is swapped for 0.5 here and checked on its own below.
        expectEnvelope ({ after.attack, after.decay, after.sustain, 0.5f }, { 1.0f, 2.0f, 0.5f, 0.5f });
        if (c.hits)
            EXPECT_NEAR (after.release, 35.0f / 120.0f, 0.0006f);
        else
            EXPECT_FLOAT_EQ (after.release, 0.5f) << c.press.toString();
    }
}

TEST_F (EnvelopeView, TimeAxisStaysFrozenWhileTheButtonIsHeld)
{
    const auto end = at (420.0f, innerHeight);
    // Places the handles before the press.
    UiTest::render (view);
    view.mouseDown (event (end, end, false));
    view.mouseDrag (event (at (390.0f, innerHeight), end, true));   // release 0.25 s: total 3.25 s
    EXPECT_NEAR (get (2, ParameterIds::release), 0.25f, 0.0006f);

    // Still 3.5 s across: the handle stays under the pointer instead of jumping to the right edge.
    auto image = UiTest::render (view);
    EXPECT_TRUE (isAccent (image, at (390.0f, innerHeight)));
    // Alpha 0 shows nothing is painted where the end sat before the drag.
    EXPECT_EQ (image.getPixelAt ((int) end.x, (int) end.y).getAlpha(), 0);

    view.mouseDrag (event (at (400.0f, innerHeight), end, true));   // measured on the frozen scale
    // 400 − 360 = 40 px at 120 px/s gives 1/3 s, not a value measured on the 3.25 s axis.
    EXPECT_NEAR (get (2, ParameterIds::release), 40.0f / 120.0f, 0.0006f);

    view.mouseUp (event (at (400.0f, innerHeight), end, true));
    // After release the span becomes 1 + 2 + 1/3 s, which moves the release end back to x 420.
    image = UiTest::render (view);   // rescaled to the new total: the release end is back at the edge
    const auto total = 1.0f + 2.0f + get (2, ParameterIds::release);
    EXPECT_TRUE (isAccent (image, end));
    // Index 1 is the peak, recomputed on the new span.
    EXPECT_TRUE (isAccent (image, handles (envelope (2), total)[1]));
    EXPECT_FALSE (isAccent (image, at (390.0f, innerHeight)));
}

TEST_F (EnvelopeView, ReleasingTheButtonPostsTheRescale)
{
    // The drag's own writes post repaints too: those are delivered before the release,
    // so what is pending afterwards comes from the release alone.
    const auto end = at (420.0f, innerHeight), away = at (240.0f, 120.0f);
    const struct { const char* what; juce::Point<float> press, to; } cases[] {
        { "after dragging a handle", end, at (390.0f, innerHeight) },
        { "after a press away from every handle", away, at (300.0f, 100.0f) },
    };
    for (const auto& c : cases)
    {
        UiTest::render (view);
        view.mouseDown (event (c.press, c.press, false));
        view.mouseDrag (event (c.to, c.press, true));
        // Flushes the repaints posted by the drag's own writes.
        view.handleUpdateNowIfNeeded();
        ASSERT_FALSE (view.isUpdatePending()) << c.what;

        view.mouseUp (event (c.to, c.press, true));
        // A release posts an update even when the press hit no handle and wrote nothing.
        EXPECT_TRUE (view.isUpdatePending()) << c.what;
        view.handleUpdateNowIfNeeded();
    }
}

TEST (EnvelopeViewWithoutOperator, DrawsNothingAndDragsWriteNothing)
{
    KelvraAudioProcessor processor;
    AdsrVisualizer view (processor.valueTreeState);
    view.setSize (viewWidth, viewHeight);
    // Operator 0 is the view's state before setOperator is ever called.
    EXPECT_EQ (view.getOperator(), 0);

    // A snapshot of the whole state, so a write to any parameter fails the comparison at the end.
    const auto before = processor.valueTreeState.copyState().createXml()->toString();
    EXPECT_TRUE (UiTest::inkBounds (UiTest::render (view)).isEmpty());

    // Every handle position is still 0, so these presses land on handles.
    for (auto press : { at (0.0f, 0.0f), at (0.0f, innerHeight) })
        pressAndDrag (view, press, { at (300.0f, 100.0f) });
    EXPECT_EQ (processor.valueTreeState.copyState().createXml()->toString(), before);
}

TEST_F (EnvelopeView, ListensOnlyToTheOperatorShown)
{
    // Clears the update left over from the fixture's setup.
    view.handleUpdateNowIfNeeded();
    view.setOperator (3);
    EXPECT_TRUE (view.isUpdatePending());   // a new operator is drawn
    view.handleUpdateNowIfNeeded();

    for (auto field : { ParameterIds::attack, ParameterIds::decay, ParameterIds::sustain, ParameterIds::release })
    {
        // Operator 2 is no longer shown, so its writes must post nothing.
        setValue (2, field, 0.2f);
        EXPECT_FALSE (view.isUpdatePending()) << "operator 2, field " << field;
        setValue (3, field, 0.35f);
        EXPECT_TRUE (view.isUpdatePending()) << "operator 3, field " << field;
        view.handleUpdateNowIfNeeded();
    }

    // Other parameters of the shown operator do not concern the view.
    setValue (3, ParameterIds::ratio, 2.0f);
    EXPECT_FALSE (view.isUpdatePending());

    // Selecting the operator already shown changes nothing, and the view still listens.
    view.setOperator (3);
    EXPECT_FALSE (view.isUpdatePending());
    setValue (3, ParameterIds::decay, 0.7f);
    EXPECT_TRUE (view.isUpdatePending());
}

TEST (EnvelopeViewOnScreen, ParameterChangeFromAnotherThreadRepaintsOnTheMessageThread)
{
    struct CountingView : AdsrVisualizer
    {
        using AdsrVisualizer::AdsrVisualizer;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            // Once set, the flag stays set.
            paintedOffMessageThread = paintedOffMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();
            AdsrVisualizer::paint (g);
        }
        // Atomic because the counters are also read from the test body.
        std::atomic<int> paints { 0 };
        std::atomic<bool> paintedOffMessageThread { false };
    };

    KelvraAudioProcessor processor;
    CountingView view (processor.valueTreeState);
    view.setSize (viewWidth, viewHeight);
    view.setOperator (4);
    // A desktop peer makes repaints go through the real window and event loop.
    view.addToDesktop (0);
    view.setVisible (true);
    UiTest::runMessagesFor (300);
    // Initial paints have run, so only paints caused by the write below are counted.
    view.paints = 0;

    std::thread automation ([&processor] {
        auto* sustain = processor.valueTreeState.getParameter (ParameterIds::op (4, ParameterIds::sustain));
        // Takes a normalised value, since it writes the parameter directly.
        sustain->setValueNotifyingHost (0.25f);
    });
    // Joined before the check, so the write has completed when the view's pending flag is read.
    automation.join();
    EXPECT_TRUE (view.isUpdatePending());

    // Pumps messages for up to 40 × 25 = 1000 ms until a paint arrives.
    for (int i = 0; i < 40 && view.paints == 0; ++i)
        UiTest::runMessagesFor (25);
    EXPECT_GE (view.paints.load(), 1);
    EXPECT_FALSE (view.paintedOffMessageThread.load());
    view.removeFromDesktop();
}

TEST_F (EnvelopeView, PictureForPeople)
{
    // At twice the editor's default size, and at the default size (148 x 87) below it.
    UiTest::DefaultLook<> look;
    const auto large = UiTest::render (view);
    view.setSize (148, 87);
    const auto small = UiTest::render (view);
    // An empty string means pictureFault found nothing wrong.
    EXPECT_EQ (UiTest::pictureFault (large, viewWidth, viewHeight), "");
    EXPECT_EQ (UiTest::pictureFault (small, 148, 87), "");

    // 10 px margins with a 30 px gap: the small image goes at y 264, ends at 351, and the canvas
    // is 351 + 10 = 361 tall.
    juce::Image picture (juce::Image::ARGB, viewWidth + 20, viewHeight + 117 + 20, true);
    {
        // Scoped so the Graphics context is gone before the picture is written.
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xFF23282C));
        g.drawImageAt (large, 10, 10);
        g.drawImageAt (small, 10, viewHeight + 40);
    }
    EXPECT_EQ (UiTest::writePicture (picture, UiTest::pictureFolder().getChildFile ("envelope-view.png"), picture.getWidth(),
                                     picture.getHeight()), "");
}
