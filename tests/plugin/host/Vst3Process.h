/*
 * Calls a hosted plug-in's IAudioProcessor::process directly. The constructor gets the IComponent
 * through JUCE's extensions visitor and queries IAudioProcessor from it, keeping one reference
 * that the destructor releases. Each process call builds an event list and a set of parameter
 * queues on its own stack, wraps a two-channel buffer as the single output bus, and stores the
 * plug-in's result in lastResult. process dereferences processor, so it must be called only when
 * isValid is true.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Warnings are silenced only around the SDK headers, which do not build cleanly under these flags.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant", "-Wsign-conversion", "-Wpedantic", "-Wextra")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <vector>

// Calls a hosted plug-in's IAudioProcessor::process as a VST3 host does, with
// note events and parameter changes at sample offsets and blocks of any length
// (JUCE's hosting puts every parameter change at offset 0). The instance must
// be prepared (JUCE's prepareToPlay activates it and starts processing).
class Vst3Process
{
public:
    struct Note
    {
        int offset;
        int pitch;
        bool on;
    };

    struct ParameterPoint
    {
        // A VST3 ParamID, not JUCE's parameter index.
        Steinberg::Vst::ParamID id;
        int offset;
        double value;
    };

    explicit Vst3Process (juce::AudioPluginInstance& instance)
    {
        // Only a VST3 client fills in component; for any other instance it stays nullptr and
        // isValid returns false.
        struct ComponentVisitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);

        // A successful query adds the reference that the destructor releases; if the query fails,
        // processor stays nullptr.
        if (visitor.component != nullptr)
            visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    }

    ~Vst3Process()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const { return processor != nullptr; }

    // One stereo block of numSamples (0 allowed: the host passes its changes only).
    juce::AudioBuffer<float> process (int numSamples, const std::vector<Note>& notes, const std::vector<ParameterPoint>& points)
    {
        juce::AudioBuffer<float> out (2, juce::jmax (1, numSamples));
        out.clear();

        EventList events;
        for (const auto& n : notes)
            events.add (n);
        ParameterChanges changes;
        for (const auto& p : points)
            changes.add (p);

        // One output bus whose two channels point into out's memory, so the plug-in writes
        // straight into the returned buffer.
        Steinberg::Vst::AudioBusBuffers bus {};
        bus.numChannels = 2;
        float* channels[] = { out.getWritePointer (0), out.getWritePointer (1) };
        bus.channelBuffers32 = channels;

        Steinberg::Vst::ProcessData data {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        // The buffer is returned whatever the result; a test must check lastResult to learn
        // whether the call succeeded.
        lastResult = processor->process (data);

        // keepExisting is true, so the first numSamples samples survive; a call with 0 returns an
        // empty buffer.
        out.setSize (2, numSamples, true);
        return out;
    }

    Steinberg::tresult lastResult = Steinberg::kResultOk;

private:
    // Interfaces on the stack for the length of one call: no counting.
    template <typename Interface>
    struct OnStack : Interface
    {
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
        {
            if (Steinberg::FUnknownPrivate::iidEqual (wanted, Interface::iid) || Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown::iid))
            {
                *object = this;
                return Steinberg::kResultOk;
            }
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        // A fixed count of 1, because these objects belong to the stack or to their vectors and
        // the plug-in's addRef and release must never free them.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
    };

    struct EventList final : OnStack<Steinberg::Vst::IEventList>
    {
        void add (const Note& n)
        {
            Steinberg::Vst::Event e {};
            e.sampleOffset = n.offset;
            if (n.on)
            {
                e.type = Steinberg::Vst::Event::kNoteOnEvent;
                // Fields are channel 0, pitch, tuning 0, velocity 1.0, length 0 and noteId -1, so
                // every note on has full velocity.
                e.noteOn = { 0, (Steinberg::int16) n.pitch, 0.0f, 1.0f, 0, -1 };
            }
            else
            {
                e.type = Steinberg::Vst::Event::kNoteOffEvent;
                // Fields are channel 0, pitch, velocity 0, noteId -1 and tuning 0.
                e.noteOff = { 0, (Steinberg::int16) n.pitch, 0.0f, -1, 0.0f };
            }
            events.push_back (e);
        }

        Steinberg::int32 PLUGIN_API getEventCount() override { return (Steinberg::int32) events.size(); }
        Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override
        {
            if (index < 0 || index >= getEventCount())
                return Steinberg::kResultFalse;
            e = events[(size_t) index];
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override
        {
            events.push_back (e);
            return Steinberg::kResultOk;
        }

        std::vector<Steinberg::Vst::Event> events;
    };

    struct ValueQueue final : OnStack<Steinberg::Vst::IParamValueQueue>
    {
        explicit ValueQueue (Steinberg::Vst::ParamID parameter) : id (parameter) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return Steinberg::kResultFalse;
            offset = points[(size_t) index].first;
            value = points[(size_t) index].second;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
        {
            // The new point's index is the count before the push.
            index = getPointCount();
            points.emplace_back (offset, value);
            return Steinberg::kResultOk;
        }

        Steinberg::Vst::ParamID id;
        std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    };

    struct ParameterChanges final : OnStack<Steinberg::Vst::IParameterChanges>
    {
        // Points of one parameter go into its queue, in the order given.
        void add (const ParameterPoint& p)
        {
            Steinberg::int32 index = 0;
            // The queue does not sort, so the plug-in reads a parameter's points in the order they
            // were passed.
            addParameterData (p.id, index)->addPoint (p.offset, p.value, index);
        }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
        {
            return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
        }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
        {
            // A repeated id reuses its queue: points for ids 5, 7, 5 make two queues, with two
            // points in id 5's queue.
            for (size_t q = 0; q < queues.size(); ++q)
                if (queues[q].id == id)
                {
                    index = (Steinberg::int32) q;
                    return &queues[q];
                }
            index = getParameterCount();
            // emplace_back can reallocate and move the earlier queues, so a pointer returned here
            // is valid only until the next new id; add uses it at once.
            queues.emplace_back (id);
            return &queues.back();
        }

        std::vector<ValueQueue> queues;
    };

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};
