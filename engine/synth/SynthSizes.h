#pragma once

// The synthesiser's sizes: each is defined here once, and every count of the
// engine, the processor and the parameters is taken from these.
namespace SynthSizes
{
// Operators of a voice.
inline constexpr int numOperators = 6;
// Voices of the synthesiser, all of which may render together.
inline constexpr int numVoices = 16;
// The operators that can modulate one operator: every higher one.
inline constexpr int maxModulatorsPerOperator = numOperators - 1;
} // namespace SynthSizes
