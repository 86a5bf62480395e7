// The soak run: every factory preset in turn, played with random notes, pitch bend
// and pedal, every parameter automated, states restored, and the sample rate and
// block size changed, for a given time. It checks that the output stays finite and
// bounded and that processing never allocates, and prints what it covered.
//
//   kelvra_soak [--seconds N] [--seed S] [--trace 1]   (default: 60 s, seed 1)
//
// --trace 1 prints the call stack of the first allocation made while processing.

#include "processor/KelvraAudioProcessor.h"
#include "tests/common/HeapAllocations.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

namespace
{
constexpr float outputBound = 100.0f; // about +40 dBFS: beyond it the engine is broken
// prepare draws one rate and one block size uniformly, and the report compares the distinct pairs
// it saw with the 6 × 7 = 42 possible pairs.
constexpr std::array<double, 6> sampleRates { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr std::array<int, 7> blockSizes { 1, 16, 64, 128, 441, 512, 2048 };

// Counters filled by run, prepare, renderBlock and automate; the two sets record distinct
// parameter indices and distinct rate and block-size pairs, and badSamples decides whether the
// soak passes.
struct Coverage
{
    int presets = 0, prepares = 0, restores = 0, parameterMoves = 0;
    std::int64_t blocks = 0, samples = 0, notes = 0, bends = 0;
    double audioSeconds = 0.0;
    std::set<int> parametersMoved;
    std::set<std::pair<double, int>> setUps;
    // Each channel sample is counted on its own, and peak only takes samples that passed the
    // bound.
    std::int64_t badSamples = 0;
    float peak = 0.0f;
};

// Owns one processor for the whole run and drives it the way a host would, drawing every choice
// from a single generator.
class Soak
{
public:
    // The same seed gives the same sequence of picks, although how many presets fit depends on
    // wall time.
    explicit Soak (unsigned seed) : random (seed) {}

    void run (double seconds)
    {
        const auto presets = processor.presetManager.getAllPresets();
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [start] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };

        juce::MemoryBlock earlierState;
        processor.getStateInformation (earlierState);

        // Wall time is checked only between presets, so a run can overrun by one preset's
        // rendering; the index wraps around to the first preset.
        for (int index = 0; elapsed() < seconds; index = (index + 1) % presets.size())
        {
            processor.presetManager.loadPreset (presets[index]);
            ++coverage.presets;
            prepare();

            // About two seconds of audio per preset, cut into host blocks of varying length.
            for (std::int64_t rendered = 0; rendered < (std::int64_t) (2.0 * rate);)
            {
                // The target of two seconds of audio is recomputed from the current rate each
                // time, so a prepare partway through changes how many samples the preset gets.
                rendered += renderBlock();
                automate();
                // About one block in 400 ends with a state restore, and about one in 600 ends with
                // a new sample rate and block size.
                if (pick (400) == 0)
                {
                    // The restore runs outside the allocation watch, and the processor resets its
                    // voices and effects at the next processBlock.
                    processor.setStateInformation (earlierState.getData(), (int) earlierState.getSize());
                    ++coverage.restores;
                }
                if (pick (600) == 0)
                    prepare();
            }
            processor.getStateInformation (earlierState);
        }
        report (elapsed());
    }

    bool passed() const
    {
        return coverage.badSamples == 0 && HeapAllocations::count() == 0;
    }

private:
    // Returns a uniform integer from 0 to n − 1, so pick (400) == 0 is true about once in 400
    // calls; n must be at least 1.
    int pick (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

    // Follows a host's order of release, set the details, prepare; sizing the buffer to maxBlock
    // here lets renderBlock shrink it later without reallocating.
    void prepare()
    {
        rate = sampleRates[(size_t) pick ((int) sampleRates.size())];
        maxBlock = blockSizes[(size_t) pick ((int) blockSizes.size())];
        processor.releaseResources();
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
        midi.ensureSize (4096);
        ++coverage.prepares;
        coverage.setUps.insert ({ rate, maxBlock });
    }

    int renderBlock()
    {
        // length is between 1 and maxBlock: with a maxBlock of 1, every block has exactly one
        // sample.
        const auto length = 1 + pick (maxBlock);
        // Nothing is kept, no extra space is cleared, and the allocation made in prepare is
        // reused.
        buffer.setSize (2, length, false, false, true);
        buffer.clear();
        midi.clear();

        // Between 0 and 3 events are added at random positions within the block.
        for (int events = pick (4); --events >= 0;)
        {
            const auto at = pick (length);
            // Out of 8: 3 note-ons, 2 note-offs, 1 pitch bend, 1 sustain pedal up or down, and 1
            // that adds all-notes-off only one time in 20.
            switch (pick (8))
            {
                case 0: case 1: case 2:
                    // Notes run from 24 to 107 and velocities from 1 to 127; note-offs pick a
                    // fresh note, so many notes stay held until an off happens to match or
                    // all-notes-off arrives.
                    midi.addEvent (juce::MidiMessage::noteOn (1, 24 + pick (84), (juce::uint8) (1 + pick (127))), at);
                    ++coverage.notes;
                    break;
                case 3: case 4:
                    midi.addEvent (juce::MidiMessage::noteOff (1, 24 + pick (84)), at);
                    break;
                case 5:
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, pick (16384)), at);
                    ++coverage.bends;
                    break;
                case 6:
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, pick (2) * 127), at);
                    break;
                default:
                    if (pick (20) == 0)
                        midi.addEvent (juce::MidiMessage::allNotesOff (1), at);
                    break;
            }
        }

        {
            // Only allocations made while this watch exists are counted, so building the MIDI and
            // checking the output are excluded.
            const HeapAllocations::Watch watch;
            processor.processBlock (buffer, midi);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const auto x = std::abs (buffer.getSample (c, i));
                // The negated comparison is also true for NaN, which compares false, so NaN,
                // infinities and anything at 100 or above all count as bad.
                if (! (x < outputBound))
                    ++coverage.badSamples;
                else
                    coverage.peak = std::max (coverage.peak, x);
            }

        ++coverage.blocks;
        coverage.samples += length;
        coverage.audioSeconds += length / rate;
        return length;
    }

    // Host automation between blocks: a few parameters to random places.
    void automate()
    {
        const auto& params = processor.getParameters();
        for (int moves = pick (3); --moves >= 0;)
        {
            // Any parameter can be picked, including choice and mode parameters, and each gets a
            // normalised value between 0 and 1.
            const auto index = pick (params.size());
            params[index]->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            coverage.parametersMoved.insert (index);
            ++coverage.parameterMoves;
        }
    }

    void report (double seconds) const
    {
        std::cout << "soak: " << seconds << " s of wall time\n"
                  << "  presets played:       " << coverage.presets << " (each of the " << processor.presetManager.getAllPresets().size()
                  << " factory presets in turn)\n"
                  << "  blocks / samples:     " << coverage.blocks << " / " << coverage.samples << " (" << coverage.audioSeconds
                  << " s of audio)\n"
                  << "  notes / pitch bends:  " << coverage.notes << " / " << coverage.bends << "\n"
                  << "  parameters moved:     " << coverage.parametersMoved.size() << " of " << processor.getParameters().size()
                  << " (" << coverage.parameterMoves << " moves)\n"
                  << "  state restores:       " << coverage.restores << "\n"
                  << "  prepares:             " << coverage.prepares << " (" << coverage.setUps.size() << " of "
                  << sampleRates.size() * blockSizes.size() << " rate and block-size pairs)\n"
                  << "  peak output:          " << coverage.peak << "\n"
                  << "  non-finite or beyond " << outputBound << ": " << coverage.badSamples << " samples\n"
                  << "  audio-thread allocations: " << HeapAllocations::count() << "\n"
                  << (passed() ? "soak passed" : "soak FAILED") << std::endl;
    }

    KelvraAudioProcessor processor;
    std::mt19937 random;
    Coverage coverage;
    // Placeholders only: prepare overwrites both before the first block is rendered.
    double rate = 44100.0;
    int maxBlock = 512;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

int main (int argc, char** argv)
{
    double seconds = 60.0;
    unsigned seed = 1;
    // Options are read in pairs; a trailing option with no value is ignored, and the value given
    // after --trace is never read.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--seconds")
            seconds = juce::String (argv[i + 1]).getDoubleValue();
        else if (option == "--seed")
            seed = (unsigned) juce::String (argv[i + 1]).getIntValue();
        else if (option == "--trace")
            HeapAllocations::traceFirst();
        else
        {
            std::cerr << "usage: kelvra_soak [--seconds N] [--seed S] [--trace 1]\n";
            return 2;
        }
    }

    // An empty temporary directory becomes the XDG configuration directory, so settings written
    // during the run land there and are deleted at the end.
    const auto settings = juce::File::createTempFile ("kelvra-soak");
    settings.createDirectory();
    setenv ("XDG_CONFIG_HOME", settings.getFullPathName().toRawUTF8(), 1);

    int result = 1;
    {
        // The braces end the soak and the JUCE initialiser before the settings directory is
        // removed.
        const juce::ScopedJuceInitialiser_GUI juce;
        Soak soak (seed);
        soak.run (seconds);
        result = soak.passed() ? 0 : 1;
    }
    settings.deleteRecursively();
    return result;
}
