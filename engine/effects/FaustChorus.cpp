#include "engine/effects/FaustChorus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void faustChorusImpl::compute (int count, float** inputs, float** outputs)
{
    const float* input = inputs[0];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];

    const float baseTarget = 0.001f * baseDelay;
    const float topTarget = 0.001f * (baseDelay + depth);
    const float rateTarget = rate;
    const float inversionTarget = phase / 180.0f;
    const auto fs = static_cast<float> (sampleRate);

    const auto smooth = [this] (float* state, float target) {
        state[0] = pole * state[1] + oneMinusPole * target;
    };

    for (int i = 0; i < count; ++i)
    {
        const float x = input[i];

        smooth (wetFade, 1.0f);
        smooth (leftBase, baseTarget);
        smooth (leftTop, topTarget);
        smooth (smoothedRate, rateTarget);

        const float advanced = lfoPhase[1] + smoothedRate[1] * invRate;
        lfoPhase[0] = advanced - std::floor (advanced);
        const float lfo = 1.0f - std::abs (2.0f * lfoPhase[0] - 1.0f);

        const float leftDelay = leftBase[0] + (leftTop[0] - leftBase[0]) * lfo;
        const float leftWet = leftLine != nullptr ? leftLine->process (x, 512.0f / (leftDelay * fs)) : 0.0f;

        smooth (rightBase, baseTarget);
        smooth (rightTop, topTarget);
        smooth (inversion, inversionTarget);

        const float j = inversion[0];
        const float lfoRight = (1.0f - j) * lfo + (1.0f - lfo) * j;
        const float rightDelay = rightBase[0] + (rightTop[0] - rightBase[0]) * lfoRight;
        const float rightWet = rightLine != nullptr ? rightLine->process (x, 512.0f / (rightDelay * fs)) : 0.0f;

        const float fade = wetFade[0];
        outLeft[i] = (leftWet + 0.83f * x) * fade + (1.0f - fade) * x;
        outRight[i] = (rightWet + 0.83f * x) * fade + (1.0f - fade) * x;

        for (auto* state : { wetFade, leftBase, leftTop, smoothedRate, lfoPhase, rightBase, rightTop, inversion })
            state[1] = state[0];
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
    chorus->rate = 0.513f;
    chorus->depth = 3.61f;
    chorus->baseDelay = 1.54f;
    chorus->phase = 180.0f;
    faustChorusImpl::classInit (44100);
    chorus->instanceConstants (44100);
    chorus->instanceClear();
    chorus->buildUserInterface (chorus.get());
    return chorus;
}
