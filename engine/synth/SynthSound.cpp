/*
 * Accepts every note and channel, has a prepare that does nothing, and starts with the default
 * tuning.
 */
#include "engine/synth/SynthSound.h"

MSynthSound::MSynthSound() : tuning (makeDefaultTuning()) {}

bool MSynthSound::appliesToNote (int) { return true; }
bool MSynthSound::appliesToChannel (int) { return true; }
void MSynthSound::prepare (float, int, int) {}
