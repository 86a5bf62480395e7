/*
 * Polls shared linear levels on a timer and draws them as bars. takeLevels converts each level
 * that moved into decibels. runClipCounters keeps a per-channel countdown that restarts whenever a
 * level reaches 0 dB. The meter repaints only when either step reports a change. Levels are read
 * relaxed, with no ordering against the writer.
 */
#include "libraries/ui/VolumeMeter.h"

#include <algorithm>
#include <cmath>

namespace quor
{
namespace
{
const juce::Colour backgroundColour { 0xff000000 };
const juce::Colour barColour { 0xff008000 };
const juce::Colour clippedBarColour { 0xffff0000 };
} // namespace

VolumeMeter::VolumeMeter (size_t channels, bool verticalBars, float ticksToHold, int refreshHz)
    : holdTicks (ticksToHold),
      previousLevels (channels, 0.0f),
      levelsDb (channels, floorDb),
      clipCounters (channels, 0),
      vertical (verticalBars),
      numChannels (channels)
{
    startTimerHz (refreshHz);
}

VolumeMeter::~VolumeMeter()
{
    stopTimer();
}

bool VolumeMeter::takeLevels()
{
    if (levels == nullptr)
        return false;

    bool changed = false;
    for (size_t i = 0; i < numChannels; ++i)
    {
        // NaN compares false and is ignored; +Inf is the loudest level, a full
        // clipping bar, and -Inf shows as silence.
        const float level = levels[i].load (std::memory_order_relaxed);
        // Only a change larger than 1e-8 counts, so an unchanged level causes no repaint.
        if (std::abs (static_cast<double> (level) - static_cast<double> (previousLevels[i])) > 1.0e-8)
        {
            previousLevels[i] = level;
            // For example, 0.5 gives about −6 dB. 0.0005 would give −66 and is held at the −60
            // floor, as are zero and negative levels.
            levelsDb[i] = level > 0.0f ? std::max (20.0f * std::log10 (level), floorDb) : floorDb;
            changed = true;
        }
    }
    return changed;
}

bool VolumeMeter::runClipCounters()
{
    // holdTicks truncated; anything but a sensible count holds for no tick
    const int heldTicks = holdTicks > 0.0f ? static_cast<int> (std::min (holdTicks, 1.0e6f)) : 0;
    bool changed = false;
    for (size_t i = 0; i < numChannels; ++i)
    {
        const int old = clipCounters[i];
        if (levelsDb[i] >= 0.0f)
        {
            clipCounters[i] = heldTicks;
            changed = changed || old != 0;
        }
        else if (old > 0)
        {
            // At the default 30 ticks and 30 Hz, a channel stays red about a second after its last
            // clip. Reaching zero turns it green again, which needs a repaint.
            clipCounters[i] = old - 1;
            changed = changed || clipCounters[i] == 0;
        }
    }
    return changed;
}

void VolumeMeter::timerCallback()
{
    const bool levelsChanged = takeLevels();
    const bool clipChanged = runClipCounters();
    if (levelsChanged || clipChanged)
        repaint();
}

void VolumeMeter::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.fillAll (backgroundColour);
    if (numChannels == 0)
        return;

    const auto n = static_cast<float> (numChannels);
    // Gaps are a tenth of the cross size. For example, width 100 with two channels gives gaps of
    // 10 and bars (100 − 30) / 2 = 35 wide, placed at 10 and 55.
    const float gap = (vertical ? w : h) / 10.0f;
    const float thickness = ((vertical ? w : h) - (n + 1.0f) * gap) / n;

    for (size_t i = 0; i < numChannels; ++i)
    {
        const auto index = static_cast<float> (i);
        // −60 dB maps to 0 and +6 dB to 1, so 0 dB fills 60/66 of the length, about 91%.
        const float m = juce::jlimit (0.0f, 1.0f, (levelsDb[i] - floorDb) / (ceilingDb - floorDb));
        const float offset = (index + 1.0f) * gap + index * thickness;
        const auto bar = vertical ? juce::Rectangle<float> (offset, h - m * h, thickness, m * h)
                                  : juce::Rectangle<float> (0.0f, offset, m * w, thickness);
        g.setColour (clipCounters[i] > 0 ? clippedBarColour : barColour);
        g.fillRect (bar);
    }
}
} // namespace quor
