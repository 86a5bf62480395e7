#include "engine/effects/FaustChorus.h"

#include "engine/simd/InstructionSetBuilds.h"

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
    const auto clamped = static_cast<float> (std::min (std::max (1, sampleRate), 192000));
    pole = std::exp (-10.0f / clamped);
    oneMinusPole = 1.0f - pole;
    invRate = 1.0f / clamped;
}

void faustChorusImpl::instanceResetUserInterface()
{
    chorusOneZone = 0.0f;
    chorusTwoZone = 0.0f;
}

void faustChorusImpl::instanceClear()
{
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

// The control loop is a chain of dependent steps; in its AVX2 build (with
// SSE4.1) each floor is one instruction.

KELVRA_AVX2_CLONES void faustChorusImpl::computeControls (const ControlTargets& targets, int count, float* leftRatios,
                                                           float* rightRatios, float* fades) noexcept
{
    if (count <= 0)
        return;

    const auto fs = static_cast<float> (sampleRate);
    const float p = pole, q = oneMinusPole;

    // The previous values, held in locals for the loop.
    float fade = wetFade[1], lBase = leftBase[1], lTop = leftTop[1], rateNow = smoothedRate[1], lfoNow = lfoPhase[1];
    float rBase = rightBase[1], rTop = rightTop[1], j = inversion[1];

    for (int i = 0; i < count; ++i)
    {
        fade = p * fade + q * 1.0f;
        lBase = p * lBase + q * targets.base;
        lTop = p * lTop + q * targets.top;

        // The phase advances by the previous sample's smoothed rate.
        const float advanced = lfoNow + rateNow * invRate;
        rateNow = p * rateNow + q * targets.rate;
        lfoNow = advanced - std::floor (advanced);
        const float lfo = 1.0f - std::abs (2.0f * lfoNow - 1.0f);

        leftRatios[i] = lBase + (lTop - lBase) * lfo;  // the delay for now

        rBase = p * rBase + q * targets.base;
        rTop = p * rTop + q * targets.top;
        j = p * j + q * targets.inversion;

        const float lfoRight = (1.0f - j) * lfo + (1.0f - lfo) * j;
        rightRatios[i] = rBase + (rTop - rBase) * lfoRight;

        fades[i] = fade;
    }

    // The delays to clock ratios, off the chain above and in vector lanes.
    for (int i = 0; i < count; ++i)
    {
        leftRatios[i] = 512.0f / (leftRatios[i] * fs);
        rightRatios[i] = 512.0f / (rightRatios[i] * fs);
    }

    // Current and previous agree after every sample.
    const std::pair<float*, float> finalValues[] { { wetFade, fade }, { leftBase, lBase }, { leftTop, lTop }, { smoothedRate, rateNow },
                                                   { lfoPhase, lfoNow }, { rightBase, rBase }, { rightTop, rTop }, { inversion, j } };
    for (const auto& [state, value] : finalValues)
        state[0] = state[1] = value;
}

void faustChorusImpl::compute (int count, float** inputs, float** outputs)
{
    const float* input = inputs[0];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];

    const ControlTargets targets { 0.001f * baseDelay, 0.001f * (baseDelay + depth), rate, phase / 180.0f };

    // Per chunk: the controls, then both lines over the chunk, then the mix.
    // The chunk's input is copied first, as the outputs may be it.
    constexpr int chunk = BbdLine::blockChunk;
    float x[chunk], leftRatio[chunk], rightRatio[chunk], fade[chunk], leftWet[chunk], rightWet[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        std::copy (input + start, input + start + n, x);
        computeControls (targets, n, leftRatio, rightRatio, fade);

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
            outLeft[start + i] = (leftWet[i] + 0.83f * x[i]) * fade[i] + (1.0f - fade[i]) * x[i];
            outRight[start + i] = (rightWet[i] + 0.83f * x[i]) * fade[i] + (1.0f - fade[i]) * x[i];
        }
    }
}

faustChorus::faustChorus()
{
    leftLine = &left;
    rightLine = &right;
}

void faustChorus::instanceConstants (int newSampleRate)
{
    faustChorusImpl::instanceConstants (newSampleRate);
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
    chorus->buildUserInterface (chorus.get());
    return chorus;
}
