// Random patches auditioned on the real engine: a note at C4 and velocity 100,
// held for 3 s (the slowest attack is 2.55 s) and released.

#include "tools/preset_designer/PresetRenderer.h"
#include "tests/ui/randomiser/PatchReading.h"
#include "ui/editor/PatchRandomiser.h"

#include <gtest/gtest.h>

namespace
{
TEST (RandomPatchSound, EveryPatchIsAudibleAndUnclipped)
{
    KelvraAudioProcessor processor;
    float quietest = 1.0f, loudest = 0.0f;

    for (int seed = 1; seed <= 100; ++seed)
    {
        PatchRandomiser::RandomDraws draws (spreadSeed (seed));
        PatchRandomiser::randomisePatch (processor, draws);
        const auto measured = PresetRenderer::measure (PresetRenderer::render (processor, { 60 }, 100, 3.0, 3.5));

        EXPECT_TRUE (measured.finite) << "seed " << seed;
        EXPECT_GT (measured.peak, 0.03f) << "seed " << seed;
        EXPECT_LE (measured.peak, 0.99f) << "seed " << seed;
        quietest = std::min (quietest, measured.peak);
        loudest = std::max (loudest, measured.peak);
    }
    RecordProperty ("quietest", std::to_string (quietest));
    RecordProperty ("loudest", std::to_string (loudest));
    std::cout << "peaks from " << quietest << " to " << loudest << "\n";
}
} // namespace
