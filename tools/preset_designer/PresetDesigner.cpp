// Writes the factory presets from their recipes: each recipe is applied to a fresh
// processor through its parameter state and saved with the preset manager's own
// save, so every file has exactly the form the manager reads and writes.
//
//   kelvra_preset_designer RECIPES OUTPUT_FOLDER [--level] [--report] [--wav FOLDER]
//
// --level sets "master_out" of every recipe that leaves it open so that the
// audition (C major chord at C4, and C2 for basses) peaks at the target level.
// --report prints the audition's measurements per preset; --wav writes the
// audition of every preset as a WAV file for listening.

#include "PresetRecipe.h"
#include "PresetRenderer.h"

#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterIds.h"

#include <cmath>
#include <iostream>

namespace
{
// The level that --level aims the audition's loudest sample at; 0.5 is about -6 dBFS.
constexpr float targetPeak = 0.5f;

// Builds the name used to look up a preset's category and to name its WAV files: spaces and dots
// become underscores, and a leading digit gets an underscore in front, so "888 Organ" becomes
// "_888_Organ".
juce::String listNameOf (const juce::String& fileName)
{
    auto name = fileName.replaceCharacter (' ', '_').replaceCharacter ('.', '_');
    return juce::CharacterFunctions::isDigit (name[0]) ? "_" + name : name;
}

// Sets one parameter by ID through its normalised value, as a host would, so listeners and the
// tree see the change.
bool setParameter (KelvraAudioProcessor& processor, const juce::String& id, float value, juce::String& error)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
    if (parameter == nullptr)
    {
        error = "no parameter " + id;
        return false;
    }

    const auto& range = parameter->getNormalisableRange();
    // The value goes through the range's conversion to 0..1 and back. A result that differs by
    // more than 1e-4 of the span is rejected, along with values outside start..end; for a 0..1
    // range that tolerance is 0.0001.
    const auto stored = range.convertFrom0to1 (range.convertTo0to1 (value));
    if (value < range.start || value > range.end || std::abs (stored - value) > 1.0e-4f * (range.end - range.start))
    {
        error = id + " " + juce::String (value) + " is outside the range or off its steps";
        return false;
    }

    parameter->setValueNotifyingHost (range.convertTo0to1 (value));
    return true;
}

// RMS in dB relative to the peak over 50 ms windows at the given times: the shape
// of the envelope (a pad swells, a pluck falls, a release tail after 2 s).
juce::String envelopeShape (const juce::AudioBuffer<float>& audio, float peak)
{
    juce::String text;
    for (const auto seconds : { 0.05, 0.3, 1.0, 1.9, 2.5, 3.5 })
    {
        // Each window starts at the listed time and spans 0.05 s, which is 2205 samples at 44100
        // Hz. Only channel 0 is measured, and the last window ends at 3.55 s, inside the 5 s
        // renders.
        const auto start = static_cast<int> (seconds * PresetRenderer::sampleRate);
        const auto rms = audio.getRMSLevel (0, start, static_cast<int> (0.05 * PresetRenderer::sampleRate));
        // Dividing by the whole render's peak makes every figure relative to it. The jmax keeps a
        // silent render from dividing by zero, and -99 dB is the floor for silence.
        text << " " << juce::roundToInt (juce::Decibels::gainToDecibels (rms / juce::jmax (peak, 1.0e-9f), -99.0f));
    }
    return text;
}

// Writes stereo 24-bit audio at the render rate. If the stream or the writer cannot be made,
// nothing is written and nothing is reported.
void writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    // The file is deleted first because a JUCE file output stream opened on an existing file
    // writes at its end.
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (auto stream = file.createOutputStream())
        if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (stream.get(), PresetRenderer::sampleRate,
                                                                                   2, 24, {}, 0) })
        {
            // The stream is released only after the writer exists, so that if createWriterFor
            // fails the unique_ptr still deletes the stream.
            stream.release(); // the writer owns the stream now
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
}

// Results of one audition. The bass fields keep their defaults unless hasBass is set, and
// loudest() counts the bass peak only then.
struct Audition
{
    juce::String chordShape;
    PresetRenderer::Measurement chord, bass;
    PresetRenderer::Spectrum chordSpectrum, bassSpectrum;
    bool hasBass = false;
    float loudest() const { return std::max (chord.peak, hasBass ? bass.peak : 0.0f); }
};

// Renders the chord at velocity 100, held 2 s and rendered for 5 s, and for basses also C2. Each
// render is measured with the processor's current parameters, and is also written out when a WAV
// folder is given.
Audition audition (KelvraAudioProcessor& processor, const juce::String& listName, const juce::File& wavFolder = {})
{
    Audition result;
    const auto chord = PresetRenderer::render (processor, PresetRenderer::chordC4, 100, 2.0, 5.0);
    if (wavFolder != juce::File())
        writeWav (chord, wavFolder.getChildFile (listName + ".wav"));
    result.chord = PresetRenderer::measure (chord);
    result.chordSpectrum = PresetRenderer::spectrum (chord);
    result.chordShape = envelopeShape (chord, result.chord.peak);
    if (PresetRenderer::isBass (listName))
    {
        result.hasBass = true;
        const auto bass = PresetRenderer::render (processor, PresetRenderer::noteC2, 100, 2.0, 5.0);
        if (wavFolder != juce::File())
            writeWav (bass, wavFolder.getChildFile (listName + " C2.wav"));
        result.bass = PresetRenderer::measure (bass);
        result.bassSpectrum = PresetRenderer::spectrum (bass);
    }
    return result;
}

bool writePreset (const PresetRecipe& recipe, const juce::File& folder, bool level, bool report, const juce::File& wavFolder)
{
    KelvraAudioProcessor processor;
    const auto listName = listNameOf (recipe.fileName);

    juce::String error;
    for (const auto& setting : recipe.settings)
        if (! setParameter (processor, setting.id, setting.value, error))
        {
            std::cerr << recipe.fileName << ": " << error << "\n";
            return false;
        }

    // Levelling runs only when the recipe leaves master_out open. Example: a peak of 0.25 gives
    // 20*log10(0.5/0.25) = 6.02 dB, rounded to a tenth as 6.0; a peak of 1.0 gives -6.0 dB.
    // Results are limited to -60..+6, and a silent audition leaves master_out as it was.
    if (level && ! recipe.sets (ParameterIds::masterOut))
    {
        const auto peak = audition (processor, listName).loudest();
        if (peak > 0.0f)
        {
            const auto db = juce::jlimit (-60.0f, 6.0f, std::round (10.0f * 20.0f * std::log10 (targetPeak / peak)) / 10.0f);
            if (! setParameter (processor, ParameterIds::masterOut, db, error))
            {
                std::cerr << recipe.fileName << ": " << error << "\n";
                return false;
            }
        }
    }

    // The report audition runs after levelling, so its figures include the master_out that will be
    // saved.
    if (report || wavFolder != juce::File())
    {
        const auto result = audition (processor, listName, wavFolder);
        std::cout << listName << " [" << KelvraAudioProcessor::categoryForPreset (listName) << "] chord peak "
                  << result.chord.peak << ", -60 dB after " << result.chord.secondsTo60dB << " s, centroid "
                  << juce::roundToInt (result.chordSpectrum.centroidHz) << " Hz, dB at 0.05/0.3/1/1.9/2.5/3.5 s"
                  << result.chordShape;
        if (result.hasBass)
            std::cout << "; C2 peak " << result.bass.peak << ", below 200 Hz "
                      << juce::roundToInt (100.0 * result.bassSpectrum.shareBelow200Hz) << "%, centroid "
                      << juce::roundToInt (result.bassSpectrum.centroidHz) << " Hz";
        // bass.finite stays true when no bass was rendered, so then only the chord decides the
        // flag.
        std::cout << (result.chord.finite && result.bass.finite ? "" : " NOT FINITE") << "\n";
    }

    auto& state = processor.valueTreeState.state;
    if (recipe.hasOp6Vel)
    {
        // The extra child stands where its ID sorts among the others.
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", "op_6_vel", nullptr);
        child.setProperty ("value", recipe.op6Vel, nullptr);
        // Finds the first child whose id compares at or after "op_6_vel" (a case-sensitive string
        // order) and inserts there, or at the end when none does.
        int index = 0;
        while (index < state.getNumChildren() && state.getChild (index).getProperty ("id").toString().compare ("op_6_vel") < 0)
            ++index;
        state.addChild (child, index, nullptr);
    }

    processor.valueTreeState.copyState(); // writes every changed value into the tree
    processor.presetManager.setDirty (recipe.dirty);

    const auto file = folder.getChildFile (recipe.fileName + processor.presetManager.getFileExtension());
    processor.presetManager.savePreset (file);
    // The save counts as done only if the manager then reports the recipe's file name as its
    // current preset.
    if (processor.presetManager.getCurrentPreset() != recipe.fileName)
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}
} // namespace

// Flags may stand anywhere. Once --level, --report and "--wav FOLDER" are removed, exactly two
// arguments must remain; a trailing --wav with no folder stays in the list and so gives the usage
// message. Exit codes are 2 for usage, 1 for a recipe or write failure and 0 for success.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto level = args.contains ("--level"), report = args.contains ("--report");
    args.removeString ("--level");
    args.removeString ("--report");

    juce::File wavFolder;
    if (const auto wav = args.indexOf ("--wav"); wav >= 0 && wav + 1 < args.size())
    {
        wavFolder = juce::File (args[wav + 1]);
        wavFolder.createDirectory();
        args.removeRange (wav, 2);
    }
    if (args.size() != 2)
    {
        std::cerr << "usage: kelvra_preset_designer RECIPES OUTPUT_FOLDER [--level] [--report] [--wav FOLDER]\n";
        return 2;
    }

    std::vector<PresetRecipe> recipes;
    juce::String error;
    if (! parseRecipes (juce::File (args[0]).loadFileAsString(), recipes, error))
    {
        std::cerr << args[0] << ": " << error << "\n";
        return 1;
    }

    const juce::File folder (args[1]);
    folder.createDirectory();
    // Stops at the first preset that fails; the files written before it stay.
    for (const auto& recipe : recipes)
        if (! writePreset (recipe, folder, level, report, wavFolder))
            return 1;

    std::cout << "wrote " << recipes.size() << " presets to " << folder.getFullPathName() << "\n";
    return 0;
}
