#pragma once

#include "engine/effects/BbdLine.h"
#include "engine/effects/ChorusTypes.h"

#include <memory>

// Stereo chorus in FAUST's standard form: one triangle LFO sweeps two
// bucket-brigade lines, the right side with an adjustable inversion of the LFO.

class faustObject
{
public:
    virtual ~faustObject() = default;

    class UI
    {
    public:
        virtual ~UI() = default;
        virtual void declare (float* zone, const char* key, const char* value);
    };
};

class faustChorusImpl : public faustObject
{
public:
    faustChorusImpl() = default;
    ~faustChorusImpl() override = default;

    virtual int getNumInputs();
    virtual int getNumOutputs();
    virtual int getInputRate (int channel);
    virtual int getOutputRate (int channel);
    virtual void instanceConstants (int sampleRate);
    virtual void instanceResetUserInterface();
    virtual void instanceClear();
    virtual void init (int sampleRate);
    virtual void instanceInit (int sampleRate);
    virtual std::unique_ptr<faustChorusImpl> clone();
    virtual int getSampleRate();
    virtual void buildUserInterface (UI* ui);
    virtual void compute (int count, float** inputs, float** outputs);

    static void classInit (int sampleRate);

    // Settings (see ChorusSettings), smoothed by compute with a 0.1 s time
    // constant; type "I" at first.
    float rate = quor::chorusTypes[0].rate;
    float depth = quor::chorusTypes[0].depth;
    float baseDelay = quor::chorusTypes[0].baseDelay;
    float phase = quor::chorusTypes[0].phase;

    void applySettings (const quor::ChorusSettings& settings) noexcept
    {
        rate = settings.rate;
        depth = settings.depth;
        baseDelay = settings.baseDelay;
        phase = settings.phase;
    }

protected:
    // The delay lines that compute drives; without them the chorus gives only
    // its dry share.
    BbdLine* leftLine = nullptr;
    BbdLine* rightLine = nullptr;

private:
    // The smoothing targets of one compute call, from the settings at its start.
    struct ControlTargets
    {
        float base, top, rate, inversion;
    };

    // Computes the controls of a chunk (FaustChorusControls.cpp).
    template <typename Arch>
    friend struct FaustChorusControls;

    int sampleRate = 44100;
    float pole = 0.0f;
    float oneMinusPole = 0.0f;
    float invRate = 0.0f;

    float chorusOneZone = 0.0f;
    float chorusTwoZone = 0.0f;

    // Recursive state: [0] current, [1] previous.
    float wetFade[2] {};
    float leftBase[2] {};
    float leftTop[2] {};
    float smoothedRate[2] {};
    float lfoPhase[2] {};
    float rightBase[2] {};
    float rightTop[2] {};
    float inversion[2] {};

    friend struct FaustChorusProbe;
};

class faustChorus : public faustChorusImpl,
                    public faustObject::UI
{
public:
    faustChorus();
    ~faustChorus() override = default;

    void instanceConstants (int sampleRate) override;
    void instanceClear() override;

    void declare (float* zone, const char* key, const char* value) override;

    float* chorusOneZonePointer = nullptr;
    float* chorusTwoZonePointer = nullptr;

private:
    BbdLine left;
    BbdLine right;

    faustChorus (const faustChorus&) = delete;
    faustChorus& operator= (const faustChorus&) = delete;
};

// A chorus with type "I" settings, constants for 44100 Hz, cleared.
std::unique_ptr<faustChorus> createFaustChorus();
