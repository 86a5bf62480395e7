#pragma once

#include <array>

// The operators' waveforms, numbered as the items of their "shape" parameter.
// An operator's shape travels as that number (OperatorParameters::shape), so it
// may hold a value that names no waveform: such an operator is silent.
enum class WaveShape : int
{
    sine,
    triangle,
    saw,
    square,
    noise
};

inline constexpr int numWaveShapes = 5;

// The waveforms in item order, and the name hosts show for each.
inline constexpr std::array<WaveShape, numWaveShapes> waveShapes { WaveShape::sine, WaveShape::triangle, WaveShape::saw,
                                                                   WaveShape::square, WaveShape::noise };
inline constexpr std::array<const char*, numWaveShapes> waveShapeNames { "Sine", "Triangle", "Saw", "Square", "Noise" };

// A waveform's item index, whether an item index names a waveform, and a
// waveform's name.
constexpr int waveShapeItem (WaveShape shape) noexcept { return static_cast<int> (shape); }
constexpr bool isWaveShapeItem (int index) noexcept { return index >= 0 && index < numWaveShapes; }
constexpr const char* waveShapeName (WaveShape shape) noexcept { return waveShapeNames[static_cast<size_t> (waveShapeItem (shape))]; }
