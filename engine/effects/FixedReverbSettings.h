#pragma once

#include "engine/effects/FdnReverb.h"

// The reverb settings that no parameter drives, as the processor writes them at
// every preparation, in this order; each setter writes only a changed value.
inline void applyFixedReverbSettings (quor::FdnReverb& reverb)
{
    reverb.setDiffuserModulation (0.0f);
    reverb.setModDepth (0.2f);
    reverb.setModRate (0.3f);
    reverb.setLowCut (200.0f);
    reverb.setHighCut (8000.0f);
    reverb.setInputGainDb (1.0f);
    reverb.setOutputGainDb (1.0f);
    reverb.setDamping (0.4f);
    reverb.setDryLevel (1.0f);
    reverb.setWetLevel (1.0f);
    reverb.setWidth (0.0f);
}
