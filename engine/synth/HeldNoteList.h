#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The keys held down, oldest first, for last-note priority in mono play.
// Fixed storage: recording a note never allocates. At most 127 entries count;
// a note pressed while 127 are held is written to the spare slot and forgotten.
class HeldNoteList
{
public:
    struct Entry
    {
        int channel = 0;
        int note = 0;
        float velocity = 0.0f;
    };

    static constexpr int capacity = 128;
    static constexpr int maxCount = capacity - 1;

    void append (int channel, int note, float velocity) noexcept;
    // Removes the newest entry with this channel and note, if there is one.
    void remove (int channel, int note) noexcept;
    void clear() noexcept { count = 0; }

    // The newest entry, or an entry of zeros when the list is empty.
    Entry newest() const noexcept;
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    const Entry& operator[] (int index) const noexcept { return entries[(size_t) index]; }

    // Records the block's note-ons, note-offs and all-notes-off in buffer order.
    void processMidi (const juce::MidiBuffer& midi) noexcept;

private:
    std::array<Entry, capacity> entries {};
    int count = 0;
};
