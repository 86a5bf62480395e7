/*
 * Implements the chorus as a FAUST-style DSP object whose compute works chunk by chunk: the
 * control build writes per-sample clock ratios and the wet fade, the two bucket-brigade lines turn
 * the chunk into wet signals, and a final loop mixes them with the dry input. instanceConstants
 * fixes the smoothing coefficients and sets up the lines, and instanceClear zeroes the control
 * state and the lines. faustChorus owns the two lines and points the base class's line pointers at
 * them, and createFaustChorus readies one at 44.1 kHz.
 */
#include "engine/effects/FaustChorus.h"

#include "engine/effects/FaustChorusControls.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

void faustObject::UI::declare (float*, const char*, const char*) {}

int faustChorusImpl::getNumInputs() { return 1; }
int faustChorusImpl::getNumOutputs() { return 2; }
int faustChorusImpl::getInputRate (int channel) { return channel == 0 ? 1 : -1; }
int faustChorusImpl::getOutputRate (int channel) { return channel == 0 || channel == 1 ? 1 : -1; }

void faustChorusImpl::classInit (int) {}

void faustChorusImpl::instanceConstants (int newSampleRate)
{
    sampleRate = newSampleRate;
    // The rate is clamped to 1 to 192000 Hz for the coefficients only; sampleRate keeps the value
    // passed.
    const auto clamped = static_cast<float> (std::min (std::max (1, sampleRate), 192000));
    // A one-pole smoother with pole exp(-10 / fs) has a 0.1 s time constant; at 44100 Hz the pole
    // is about 0.99977.
    pole = std::exp (-10.0f / clamped);
    oneMinusPole = 1.0f - pole;
    // invRate is the LFO phase step per sample for each hertz of rate.
    invRate = 1.0f / clamped;
}

void faustChorusImpl::instanceResetUserInterface()
{
    chorusOneZone = 0.0f;
    chorusTwoZone = 0.0f;
}

void faustChorusImpl::instanceClear()
{
    // Both entries of each state go to zero, so after a clear the delays glide up from zero and
    // the wet fade rises from 0 to 1, giving a dry start.
    for (auto* state : { wetFade, leftBase, leftTop, smoothedRate, lfoPhase, rightBase, rightTop, inversion })
        state[0] = state[1] = 0.0f;
}

void faustChorusImpl::init (int newSampleRate)
{
    classInit (newSampleRate);
    instanceInit (newSampleRate);
}

void faustChorusImpl::instanceInit (int newSampleRate)
{
    instanceConstants (newSampleRate);
    instanceResetUserInterface();
    instanceClear();
}

std::unique_ptr<faustChorusImpl> faustChorusImpl::clone()
{
    // The copy is a plain faustChorusImpl at this rate, with the default type "I" settings and no
    // delay lines, so it outputs only its dry share.
    auto copy = std::make_unique<faustChorusImpl>();
    copy->init (sampleRate);
    return copy;
}

int faustChorusImpl::getSampleRate() { return sampleRate; }

void faustChorusImpl::buildUserInterface (UI* ui)
{
    ui->declare (&chorusOneZone, "1", "Chorus (I)");
    ui->declare (&chorusTwoZone, "2", "Chorus (II)");
}

void faustChorusImpl::compute (int count, float** inputs, float** outputs)
{
    const float* input = inputs[0];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];

    // Delays are converted from ms to seconds, the top is base plus depth, and inversion is phase
    // / 180, so 180 degrees gives 1 and 0 gives the same LFO on both sides.
    const ControlTargets targets { 0.001f * baseDelay, 0.001f * (baseDelay + depth), rate, phase / 180.0f };

    // Per chunk: the controls, then both lines over the chunk, then the mix;
    // the controls and the lines in the builds of one width.
    // The chunk's input is copied first, as the outputs may be it.
    constexpr int chunk = BbdLine::blockChunk;
    float x[chunk], leftRatio[chunk], rightRatio[chunk], fade[chunk], leftWet[chunk], rightWet[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        std::copy (input + start, input + start + n, x);
        quor::simd::runBuild<FaustChorusControls> (quor::simd::runningWidth(), *this, targets, n, leftRatio, rightRatio, fade);

        // With both lines, processPair lets them share the input filter work; a missing line gives
        // a silent wet signal.
        if (leftLine != nullptr && rightLine != nullptr)
            BbdLine::processPair (*leftLine, *rightLine, x, leftRatio, rightRatio, leftWet, rightWet, n);
        else
            for (auto [line, ratios, wet] : { std::tuple { leftLine, leftRatio, leftWet }, std::tuple { rightLine, rightRatio, rightWet } })
            {
                if (line != nullptr)
                    line->processBlock (x, ratios, wet, n);
                else
                    std::fill (wet, wet + n, 0.0f);
            }

        for (int i = 0; i < n; ++i)
        {
            // At fade 1 this is wet + 0.83 x and at fade 0 it is x alone; for example, fade 0.5
            // gives 0.5 wet + 0.915 x.
            outLeft[start + i] = (leftWet[i] + 0.83f * x[i]) * fade[i] + (1.0f - fade[i]) * x[i];
            outRight[start + i] = (rightWet[i] + 0.83f * x[i]) * fade[i] + (1.0f - fade[i]) * x[i];
        }
    }
}

faustChorus::faustChorus()
{
    // Pointing the base class's line pointers at the members makes the inherited compute drive
    // them.
    leftLine = &left;
    rightLine = &right;
}

void faustChorus::instanceConstants (int newSampleRate)
{
    faustChorusImpl::instanceConstants (newSampleRate);
    // The lines allocate and fetch their shared coefficients for the new rate here.
    left.setup (newSampleRate);
    right.setup (newSampleRate);
}

void faustChorus::instanceClear()
{
    faustChorusImpl::instanceClear();
    left.clear();
    right.clear();
}

void faustChorus::declare (float* zone, const char* key, const char*)
{
    // Keys other than "1" and "2" are ignored.
    if (std::strcmp (key, "1") == 0)
        chorusOneZonePointer = zone;
    else if (std::strcmp (key, "2") == 0)
        chorusTwoZonePointer = zone;
}

std::unique_ptr<faustChorus> createFaustChorus()
{
    auto chorus = std::make_unique<faustChorus>();
    chorus->applySettings (quor::chorusTypes[0]);
    faustChorusImpl::classInit (44100);
    chorus->instanceConstants (44100);
    chorus->instanceClear();
    // Passing the chorus as its own UI stores the addresses of its two zones in the zone pointers.
    chorus->buildUserInterface (chorus.get());
    return chorus;
}
