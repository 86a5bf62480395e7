/*
 * Checks a multi-channel level meter by driving its timer tick by hand. The fixture owns two
 * atomic levels that the meter reads, and tickWith writes them and then calls timerCallback, so
 * every tick is deterministic without a running timer. The tests cover the conversion to decibels
 * with a -60 dB floor, infinities and NaN, the 1e-8 change threshold, and the clip indicator's
 * hold in ticks. They also cover rendered bar geometry in both orientations, repaint requests, and
 * a slider that wraps a meter over reference-counted shared levels.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/VolumeMeter.h"
#include "libraries/ui/VolumeMeterSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quor::VolumeMeter;

namespace
{
// Black is the background, green a bar whose channel is not clipping, and red a bar whose channel
// is clipping.
const juce::Colour black { 0xff000000 }, green { 0xff008000 }, red { 0xffff0000 };

class VolumeMeterTest : public ::testing::Test
{
protected:
    void tickWith (float left, float right)
    {
        levels[0] = left;
        levels[1] = right;
        meter.timerCallback();
    }

    std::atomic<float> levels[2] { 0.0f, 0.0f };
    // Two channels, vertical bars and a hold of 3 ticks. The levels array is declared first, so it
    // outlives the meter that reads it through setLevels.
    VolumeMeter meter { 2, true, 3.0f };
    VolumeMeterTest() { meter.setLevels (levels); }
};
} // namespace

TEST_F (VolumeMeterTest, LevelsBecomeDecibelsWithTheFloorAtMinusSixty)
{
    struct Case
    {
        float level, db;
    };
    // The level in dB is 20·log10(level): 0.5 gives -6.0206 and 2 gives +6.0206, with no upper
    // clamp. 0.001 gives exactly -60, and anything smaller, zero or negative lands on the -60
    // floor.
    const Case cases[] = {
        { 1.0f, 0.0f },      { 0.5f, -6.0205999f }, { 2.0f, 6.0205999f }, { 0.001f, -60.0f },
        { 1.0e-4f, -60.0f }, { 0.0f, -60.0f },      { -0.5f, -60.0f },
    };
    for (const auto c : cases)
    {
        tickWith (0.25f, 0.25f); // a different level first, so each case is taken
        tickWith (c.level, c.level);
        EXPECT_NEAR (meter.getLevelDb (0), c.db, 1.0e-4f) << c.level;
        EXPECT_NEAR (meter.getLevelDb (1), c.db, 1.0e-4f) << c.level;
    }
}

// +Inf is the worst overload: a full red bar. -Inf is silence. NaN differs from
// nothing by more than 1e-8, so the channel keeps what it showed.
TEST_F (VolumeMeterTest, PlusInfinityClipsAtFullScaleMinusInfinityIsSilenceAndNaNIsIgnored)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    meter.setSize (100, 66); // bars 35 wide from x 10 and 55, 66 rows for -60 to +6 dB

    // Infinity in the left channel gives a level at or above the ceiling and sets the clip
    // indicator, so the whole bar is red.
    tickWith (inf, 0.5f);
    EXPECT_GE (meter.getLevelDb (0), VolumeMeter::ceilingDb);
    EXPECT_TRUE (meter.isClipping (0));
    auto image = uitest::snapshot (meter);
    EXPECT_EQ (image.getPixelAt (27, 0), red) << "the bar's top";
    EXPECT_EQ (image.getPixelAt (27, 65), red);

    // NaN in both channels leaves each one as it was: the left stays at +Inf and clipping, and the
    // right stays at 0.5.
    tickWith (std::nanf (""), std::nanf (""));
    EXPECT_TRUE (meter.isClipping (0)) << "still at +Inf";
    EXPECT_NEAR (meter.getLevelDb (1), -6.0206f, 1.0e-4f) << "NaN keeps the level";
    EXPECT_EQ (meter.getLastLevel (1), 0.5f);
    image = uitest::snapshot (meter);
    EXPECT_EQ (image.getPixelAt (27, 0), red);
    EXPECT_EQ (image.getPixelAt (72, 13), green); // -6 dB: the top at 12.02
    EXPECT_EQ (image.getPixelAt (72, 11), black);

    tickWith (-inf, -inf);
    EXPECT_EQ (meter.getLevelDb (0), VolumeMeter::floorDb);
    EXPECT_EQ (meter.getLevelDb (1), VolumeMeter::floorDb);
    image = uitest::snapshot (meter);
    EXPECT_EQ (image.getPixelAt (72, 60), black) << "an empty bar";
}

TEST_F (VolumeMeterTest, ChangesOfAtMostOneHundredMillionthAreIgnored)
{
    tickWith (0.1f, 0.1f);
    const float nudged = std::nextafter (0.1f, 1.0f); // 7.45e-9 above
    // nextafter moves 0.1 by about 7.45e-9, which is within the 1e-8 threshold, so the left
    // channel keeps 0.1. The right channel's change of 2e-8 exceeds the threshold and is taken.
    tickWith (nudged, 0.1f + 2.0e-8f);
    EXPECT_EQ (meter.getLastLevel (0), 0.1f);
    EXPECT_EQ (meter.getLastLevel (1), 0.1f + 2.0e-8f);
}

// Hold 3: the tick that reaches 0 dB sets the counter to 3; it runs down on the next
// ticks below 0 dB, and the third of them turns the bar green.
TEST_F (VolumeMeterTest, ClipIndicatorHoldsForItsTicksThenClears)
{
    tickWith (1.0f, 0.5f);
    EXPECT_TRUE (meter.isClipping (0));
    EXPECT_FALSE (meter.isClipping (1));

    const bool expectedAfterTicks[] = { true, true, false, false };
    for (const bool expected : expectedAfterTicks)
    {
        tickWith (0.5f, 0.5f);
        EXPECT_EQ (meter.isClipping (0), expected);
    }

    // A tick at 0 dB while the indicator is already on restarts the hold, so two ticks below it
    // still leave the indicator set.
    tickWith (1.0f, 1.0f);
    tickWith (1.0f, 1.0f); // still at 0 dB: the hold starts again
    tickWith (0.5f, 0.5f);
    tickWith (0.5f, 0.5f);
    EXPECT_TRUE (meter.isClipping (0));
}

TEST_F (VolumeMeterTest, WithoutALevelArrayOnlyTheClipCountersRunDown)
{
    tickWith (1.0f, 1.0f);
    tickWith (0.5f, 0.5f);
    // Without a level array a tick reads no levels, so the later change to levels[0] is never
    // seen. The counter, left at 2 by the previous tick, still reaches 0 after two ticks.
    meter.setLevels (nullptr);
    levels[0] = 0.0f;
    meter.timerCallback();
    meter.timerCallback();
    EXPECT_FALSE (meter.isClipping (0));
    EXPECT_NEAR (meter.getLevelDb (0), -6.0206f, 1.0e-4f); // the level stays as it was
}

TEST_F (VolumeMeterTest, VerticalBarsRiseFromTheBottomInTheirColumns)
{
    meter.setSize (100, 66); // gap 10, bars 35 wide; 0 dB fills 60 of 66 rows
    tickWith (1.0f, 0.0f);
    auto image = uitest::snapshot (meter);
    EXPECT_EQ (image.getPixelAt (27, 30), red); // channel 0, clipping
    // 0 dB fills rows 6 to 65, so row 5 above the bar stays black.
    EXPECT_EQ (image.getPixelAt (27, 5), black);
    EXPECT_EQ (image.getPixelAt (27, 6), red);
    EXPECT_EQ (image.getPixelAt (5, 30), black);  // the gap
    EXPECT_EQ (image.getPixelAt (65, 60), black); // channel 1 at -60 dB: empty

    // Three ticks below 0 dB let the left channel's hold run out, so its bar turns green. The
    // right channel at +6 dB fills every row and clips.
    for (int i = 0; i < 3; ++i)
        tickWith (0.5f, 2.0f); // -6 dB fills 54 rows; +6 dB fills them all
    image = uitest::snapshot (meter);
    EXPECT_EQ (image.getPixelAt (27, 13), green); // the top at 12.02
    EXPECT_EQ (image.getPixelAt (27, 11), black);
    EXPECT_EQ (image.getPixelAt (65, 0), red);
    EXPECT_EQ (image.getPixelAt (46, 30), black); // between the bars (45 to 55)
}

namespace
{
// Counts the repaints a component asks for: a visible component hands each one to
// its cached image first, with or without a window.
struct RepaintCounter : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Full and partial invalidations both count as one repaint request.
    bool invalidateAll() override { return ++repaints, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++repaints, false; }
    void releaseResources() override {}
    int repaints = 0;
};
} // namespace

TEST_F (VolumeMeterTest, ATickRepaintsWhenWhatItShowsChangesAndOnlyThen)
{
    meter.setSize (100, 66);
    meter.setVisible (true);
    auto* counter = new RepaintCounter(); // owned by the meter
    meter.setCachedComponentImage (counter);

    // Hold 3: the clip indicator set by 0 dB turns green on the third tick below it.
    const struct { const char* what; float left, right; int repaints; } ticks[] {
        { "silence, as shown", 0.0f, 0.0f, 0 },
        { "the left level rises", 0.1f, 0.0f, 1 },
        { "the same levels", 0.1f, 0.0f, 0 },
        { "the right level rises", 0.1f, 0.25f, 1 },
        { "a change of 1e-8 or less", std::nextafter (0.1f, 1.0f), 0.25f, 0 },   // 7.45e-9
        { "the left reaches 0 dB", 1.0f, 0.25f, 1 },
        { "the left falls, still red", 0.5f, 0.25f, 1 },
        { "red for one more tick", 0.5f, 0.25f, 0 },
        { "green again", 0.5f, 0.25f, 1 },
        { "nothing changes", 0.5f, 0.25f, 0 },
    };
    // A tick repaints when a level moves by more than 1e-8 or when a clip indicator turns on or
    // off. A falling level whose indicator stays red still repaints, because its bar height
    // changed.
    for (const auto& tick : ticks)
    {
        // Reset before each tick, so each row of the table counts only the repaints its own tick
        // asked for.
        counter->repaints = 0;
        tickWith (tick.left, tick.right);
        EXPECT_EQ (counter->repaints, tick.repaints) << tick.what;
    }
}

TEST (VolumeMeterLayout, HorizontalBarsGrowFromTheLeftInTheirRows)
{
    std::atomic<float> levels[2] { 1.0f, 0.5f };
    VolumeMeter meter (2, false, 1.0f);
    meter.setLevels (levels);
    meter.setSize (66, 100);
    meter.timerCallback();
    const auto image = uitest::snapshot (meter);
    // A 66-pixel width gives one column per dB from -60, so 0 dB fills columns 0 to 59 in red and
    // column 60 stays black. The bars sit in rows 10 to 45 and 55 to 90.
    EXPECT_EQ (image.getPixelAt (59, 27), red);
    EXPECT_EQ (image.getPixelAt (60, 27), black);
    EXPECT_EQ (image.getPixelAt (52, 65), green); // -6 dB ends at 53.98
    EXPECT_EQ (image.getPixelAt (54, 65), black);
    EXPECT_EQ (image.getPixelAt (30, 5), black);
}

TEST (VolumeMeterLayout, NoChannelsDrawsOnlyTheBackground)
{
    VolumeMeter meter (0);
    meter.setSize (20, 20);
    meter.timerCallback();
    EXPECT_EQ (uitest::snapshot (meter).getPixelAt (10, 10), black);
}

TEST (VolumeMeterSlider, TheMeterCoversTheMiddleAndLetsTheMouseThrough)
{
    quor::VolumeMeterSlider slider (2);
    slider.setVisible (true);
    slider.setSize (200, 61);
    // At 200 x 61 the meter spans rows 10 to 50 across the full width, and with the default style
    // it is horizontal.
    EXPECT_EQ (slider.getMeter().getBounds(), juce::Rectangle<int> (0, 10, 200, 41));
    // A point inside the meter resolves to the slider itself, so the meter does not take mouse
    // events.
    EXPECT_EQ (slider.getComponentAt (100, 30), &slider);
    EXPECT_FALSE (slider.getMeter().isVertical());

    slider.setSize (5, 5);
    // At 5 x 5 the meter fills the whole slider.
    EXPECT_EQ (slider.getMeter().getBounds(), juce::Rectangle<int> (0, 0, 5, 5));
    EXPECT_TRUE (quor::VolumeMeterSlider (1, juce::Slider::LinearVertical).getMeter().isVertical());
}

TEST (VolumeMeterSlider, TheMeterShowsTheSharedLevelsWhichOutliveTheSlider)
{
    quor::MeterLevels::Ptr source;
    {
        quor::VolumeMeterSlider slider (2);
        source = slider.getLevels();
        // Writes full scale to channel 1 only, so only that channel clips after the tick.
        source->set (1, 1.0f);
        source->set (7, 1.0f); // no such channel: ignored
        slider.getMeter().timerCallback();
        EXPECT_FALSE (slider.getMeter().isClipping (0));
        EXPECT_TRUE (slider.getMeter().isClipping (1));
    }
    // With the slider gone, the local pointer holds the only remaining reference, and the levels
    // can still be written and read.
    EXPECT_EQ (source->getReferenceCount(), 1);
    source->set (0, 0.5f);
    EXPECT_EQ (source->data()[0].load(), 0.5f);
}

TEST (VolumeMeterSlider, ALinearSliderMarksItsPositionAcrossTheMeter)
{
    quor::VolumeMeterSlider slider (2);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffff00));
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25);
    slider.setBounds (0, 0, 200, 60);
    const auto position = slider.getPositionOfValue (0.25);

    const auto image = uitest::snapshot (slider);
    int marked = 0;
    // Yellow pixels must lie within one pixel of the value's position, and pixels more than 2 away
    // must be black. Pixels in between are not checked.
    for (int x = 0; x < 200; ++x)
    {
        const auto pixel = image.getPixelAt (x, 30); // inside the meter (10 to 50)
        if (pixel == juce::Colour (0xffffff00))
        {
            ++marked;
            EXPECT_LE (std::abs (static_cast<float> (x) + 0.5f - position), 1.0f) << x;
        }
        else if (std::abs (static_cast<float> (x) + 0.5f - position) > 2.0f)
        {
            EXPECT_EQ (pixel, black) << x;
        }
    }
    EXPECT_GE (marked, 1);
    EXPECT_LT (position, 100.0f);
}

TEST (VolumeMeterHold, TheHoldIsTruncatedAndNonsenseHoldsNothing)
{
    struct Case
    {
        float holdTicks;
        int redTicksAfterFalling;
    };
    // The hold is truncated to whole ticks, and the indicator stays red for one tick fewer than
    // the hold. 2.9 becomes 2 and gives one red tick, 1 gives none, and 0.5, negative values and
    // NaN hold nothing.
    for (const auto c : { Case { 2.9f, 1 }, Case { 1.0f, 0 }, Case { 0.5f, 0 }, Case { -4.0f, 0 },
                          Case { std::nanf (""), 0 } })
    {
        std::atomic<float> level { 1.0f };
        VolumeMeter meter (1, true, c.holdTicks);
        meter.setLevels (&level);
        meter.timerCallback();
        level = 0.5f;
        int redTicks = 0;
        for (int i = 0; i < 5; ++i)
        {
            meter.timerCallback();
            redTicks += meter.isClipping (0) ? 1 : 0;
        }
        EXPECT_EQ (redTicks, c.redTicksAfterFalling) << c.holdTicks;
    }
}
