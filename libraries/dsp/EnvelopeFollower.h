#pragma once

#include "libraries/dsp/ValueChecks.h"

#include <cmath>

namespace quor
{
namespace EnvelopeDetector
{
// What the first template argument of EnvelopeFollower selects.
enum : int
{
    Peak = 0, // follows |x| at once when it rises, decays with the release time
    Rms = 2   // smooths x^2 with the attack and release times; outputs the root
};
} // namespace EnvelopeDetector

// The library's time constants for level smoothing: the coefficient c of a time is
// ln (0.368) / (time x rate), so the per-sample factor e^c leaves 36.8 % of a step
// after that time. A time of 0 (or below) gives 0.
inline float timeConstantCoefficient (float seconds, float rate) noexcept
{
    return seconds > 0.0f ? std::log (0.368f) / (seconds * rate) : 0.0f;
}

// Level follower with attack and release time constants (timeConstantCoefficient).
// A time of 0 (coefficient 0) follows its input at once.
// Topology and Scale name the smoothing (0: branching attack/release) and the
// output scale (0: linear amplitude); the library provides only variant 0 of each.
template <int Detector, int Topology = 0, int Scale = 0>
class EnvelopeFollower
{
    static_assert (Detector == EnvelopeDetector::Peak || Detector == EnvelopeDetector::Rms);
    static_assert (Topology == 0 && Scale == 0);

public:
    void prepare (float rate)
    {
        if (! isPositiveFinite (rate))
            return;
        sampleRate = rate;
        envelope = 0.0f;
        meanSquare = 0.0f;
        attackCoefficient = timeConstantCoefficient (attackTime, sampleRate);
        releaseCoefficient = timeConstantCoefficient (releaseTime, sampleRate);
        updateFactors();
    }

    void setAttackTime (float seconds)
    {
        if (! (std::abs (attackTime - seconds) > 1.0e-8f))
            return;
        attackTime = seconds;
        attackCoefficient = timeConstantCoefficient (attackTime, sampleRate);
        updateFactors();
    }

    void setReleaseTime (float seconds)
    {
        if (! (std::abs (releaseTime - seconds) > 1.0e-8f))
            return;
        releaseTime = seconds;
        releaseCoefficient = timeConstantCoefficient (releaseTime, sampleRate);
        updateFactors();
    }

    float processSample (float x) noexcept
    {
        if constexpr (Detector == EnvelopeDetector::Peak)
        {
            const float level = std::abs (x);
            envelope = level >= envelope ? level : level + releaseFactor * (envelope - level);
        }
        else
        {
            const float power = x * x;
            const float factor = power > meanSquare ? attackFactor : releaseFactor;
            meanSquare = power + factor * (meanSquare - power);
            envelope = std::sqrt (meanSquare);
        }
        return envelope;
    }

    // The per-sample smoothing factors e^c of the two coefficients (0 for a coefficient of 0).
    float getAttackFactor() const noexcept { return attackFactor; }
    float getReleaseFactor() const noexcept { return releaseFactor; }

    float attackTime = 0.01f;
    float releaseTime = 0.1f;
    float sampleRate = 44100.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;

private:
    static float factorFor (float coefficient) noexcept { return coefficient < 0.0f ? std::exp (coefficient) : 0.0f; }

    void updateFactors() noexcept
    {
        attackFactor = factorFor (attackCoefficient);
        releaseFactor = factorFor (releaseCoefficient);
    }

    float meanSquare = 0.0f;
    float attackFactor = 0.0f;
    float releaseFactor = 0.0f;
};
} // namespace quor
