/*
 * A Draws implementation for tests that hands out a prepared queue of draws in order. Each
 * nextInt, nextBool or nextFloat call pops the front entry, checks its kind and nextInt's bound
 * with gtest expectations, and returns the stored value. The integer, boolean and real helpers
 * build the entries of a script.
 */
#pragma once

#include "processor/PatchRandomiser.h"

#include <gtest/gtest.h>

#include <deque>

// Replays a script of draws and fails on any draw of another kind or range.
class ScriptedDraws : public PatchRandomiser::Draws
{
public:
    struct Draw
    {
        char kind;        // 'i' nextInt, 'b' nextBool, 'f' nextFloat
        int maxValue;     // nextInt's argument
        // Stored as a float for every kind: nextInt truncates it, and nextBool treats any non-zero
        // value as true.
        float value;
    };

    explicit ScriptedDraws (std::deque<Draw> d) : script (std::move (d)) {}

    int nextInt (int maxValue) override { return static_cast<int> (take ('i', maxValue)); }
    bool nextBool() override { return take ('b', 0) != 0.0f; }
    float nextFloat() override { return take ('f', 0); }

    // Lets a test check afterwards that the code under test used the whole script.
    size_t remaining() const { return script.size(); }

private:
    float take (char kind, int maxValue)
    {
        // Counted before the empty check, so messages number the draws from 1.
        ++position;
        if (script.empty())
        {
            ADD_FAILURE() << "draw " << position << " (" << kind << ") past the end of the script";
            // A draw past the end records a failure but still returns 0, so the code under test
            // carries on and any later mismatches are reported too.
            return 0.0f;
        }
        const auto draw = script.front();
        script.pop_front();
        EXPECT_EQ (draw.kind, kind) << "draw " << position;
        EXPECT_EQ (draw.maxValue, maxValue) << "draw " << position;
        return draw.value;
    }

    std::deque<Draw> script;
    int position = 0;
};

inline ScriptedDraws::Draw integer (int maxValue, int value) { return { 'i', maxValue, static_cast<float> (value) }; }
inline ScriptedDraws::Draw boolean (bool value) { return { 'b', 0, value ? 1.0f : 0.0f }; }
inline ScriptedDraws::Draw real (float value) { return { 'f', 0, value }; }
