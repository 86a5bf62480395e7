/*
 * Keeps the held keys in press order in a fixed array, fed by a block's MIDI. processMidi turns
 * note-ons into append, note-offs into remove and controller 123 into clear. newest then gives the
 * key that last-note priority returns to.
 */
#include "engine/synth/HeldNoteList.h"

void HeldNoteList::append (int channel, int note, float velocity) noexcept
{
    // The write comes before the bound check, so once 127 notes are held, a new one lands in slot
    // 127 and is not counted.
    entries[(size_t) count] = { channel, note, velocity };
    if (count < maxCount)
        ++count;
}

void HeldNoteList::remove (int channel, int note) noexcept
{
    // The search runs from the newest entry, so of duplicate presses the latest is removed.
    for (int i = count - 1; i >= 0; --i)
    {
        if (entries[(size_t) i].channel == channel && entries[(size_t) i].note == note)
        {
            // Later entries shift down one place, which keeps the oldest-first order.
            for (int j = i; j < count - 1; ++j)
                entries[(size_t) j] = entries[(size_t) j + 1];
            --count;
            return;
        }
    }
}

HeldNoteList::Entry HeldNoteList::newest() const noexcept
{
    return count > 0 ? entries[(size_t) count - 1] : Entry {};
}

void HeldNoteList::processMidi (const juce::MidiBuffer& midi) noexcept
{
    constexpr float velocityScale = 1.0f / 127.0f;

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 1)
            continue;

        const int status = data[0] & 0xF0;
        // The low nibble 0 to 15 becomes channel 1 to 16.
        const int channel = (data[0] & 0x0F) + 1;
        const int first = metadata.numBytes > 1 ? data[1] : 0;
        const int second = metadata.numBytes > 2 ? data[2] : 0;

        // A note-on with velocity 0 counts as a note-off.
        if (status == 0x90 && second > 0)
            append (channel, first, (float) second * velocityScale);
        else if (status == 0x80 || status == 0x90)
            remove (channel, first);
        else if (status == 0xB0 && first == 123)
            clear();
    }
}
