/*
 * Checks the processor's parameter list against a fixed table, row by row and in host order: id,
 * name, range, skew, label, default value and default text. Further tests check the item lists of
 * the choice parameters, ids at block boundaries, ids that must not exist, and where the skewed
 * travel lands as the skew formula predicts. Because the table order is the host order, inserting
 * or moving any parameter shifts every later row and fails the first test. Each test gets a fresh
 * fixture processor, and the fixture keeps a reference to that processor's parameter array.
 */
#include "processor/KelvraAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One expected parameter; the range fields match those of the parameter's NormalisableRange.
struct ParameterRow
{
    const char* id;
    const char* name;
    // The skew is compared with a tolerance because the table rounds it to five decimals, e.g. ln
    // 0.5 / ln 0.1 = 0.30103.
    float start, end, interval, skew;
    // True only on the fine rows, where the skew bends the travel outward from the middle of the
    // range, so both halves mirror each other.
    bool symmetricSkew;
    // Given in the parameter's own units and compared after the normalised default is converted
    // back with convertFrom0to1.
    float defaultValue;
    // Empty on every row except reverb_size, whose label is " s".
    const char* label;
    // The text a fresh processor shows for the default value, e.g. "2.50s" for reverb_size's 2.5.
    const char* defaultText;
};

// The parameter list in host order; choice parameters show their item range (0..n-1,
// step 1, skew 1). The fine skew is ln 0.5 / ln 0.1, the glide's ln 0.5 / ln 0.25.
const ParameterRow parameterTable[] = {
    { "op_1_ratio", "Ratio 1", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_1_fine", "Fine 1", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_1_gain", "Gain 1", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_1_vel", "Vel 1", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_1_level", "Level 1", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_1_attack", "Attack 1", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_1_decay", "Decay 1", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_1_sustain", "Sustain 1", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_1_release", "Release 1", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_1_shape", "Shape 1", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "op_2_ratio", "Ratio 2", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_2_fine", "Fine 2", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_2_gain", "Gain 2", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_2_vel", "Vel 2", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_2_level", "Level 2", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "op_2_attack", "Attack 2", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_2_decay", "Decay 2", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_2_sustain", "Sustain 2", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_2_release", "Release 2", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_2_shape", "Shape 2", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "op_3_ratio", "Ratio 3", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_3_fine", "Fine 3", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_3_gain", "Gain 3", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_3_vel", "Vel 3", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_3_level", "Level 3", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "op_3_attack", "Attack 3", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_3_decay", "Decay 3", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_3_sustain", "Sustain 3", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_3_release", "Release 3", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_3_shape", "Shape 3", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "op_4_ratio", "Ratio 4", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_4_fine", "Fine 4", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_4_gain", "Gain 4", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_4_vel", "Vel 4", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_4_level", "Level 4", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "op_4_attack", "Attack 4", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_4_decay", "Decay 4", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_4_sustain", "Sustain 4", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_4_release", "Release 4", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_4_shape", "Shape 4", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "op_5_ratio", "Ratio 5", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_5_fine", "Fine 5", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_5_gain", "Gain 5", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_5_vel", "Vel 5", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_5_level", "Level 5", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "op_5_attack", "Attack 5", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_5_decay", "Decay 5", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_5_sustain", "Sustain 5", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_5_release", "Release 5", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_5_shape", "Shape 5", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "op_6_ratio", "Ratio 6", 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, "", "1.00" },
    { "op_6_fine", "Fine 6", -100.0f, 100.0f, 0.1f, 0.30103f, true, 0.0f, "", "0.0 ct" },
    { "op_6_gain", "Gain 6", -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, "", "0.0 dB" },
    { "op_6_level", "Level 6", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "op_6_attack", "Attack 6", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.005f, "", "5ms" },
    { "op_6_decay", "Decay 6", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.3f, "", "300ms" },
    { "op_6_sustain", "Sustain 6", 0.0f, 1.0f, 0.01f, 1.0f, false, 1.0f, "", "100%" },
    { "op_6_release", "Release 6", 0.001f, 5.0f, 0.001f, 0.5f, false, 0.01f, "", "10ms" },
    { "op_6_shape", "Shape 6", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", "Sine" },
    { "mod_2_1", "Mod 2->1", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_3_1", "Mod 3->1", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_3_2", "Mod 3->2", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_4_1", "Mod 4->1", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_4_2", "Mod 4->2", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_4_3", "Mod 4->3", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_5_1", "Mod 5->1", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_5_2", "Mod 5->2", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_5_3", "Mod 5->3", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_5_4", "Mod 5->4", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_6_1", "Mod 6->1", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_6_2", "Mod 6->2", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_6_3", "Mod 6->3", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_6_4", "Mod 6->4", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mod_6_5", "Mod 6->5", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "mode", "Mode", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", "Poly" },
    { "glide", "Glide", 0.0f, 2.0f, 0.0f, 0.5f, false, 0.0f, "", "0ms" },
    { "drift", "Drift", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "chorus_type", "Chorus Type", 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f, "", "I" },
    { "chorus_mix", "Chorus Mix", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "reverb_mix", "Rev Wet", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
    { "reverb_size", "Rev Size", 0.1f, 10.0f, 0.01f, 0.5f, false, 2.5f, " s", "2.50s" },
    { "master_out", "Master Out", -60.0f, 6.0f, 0.1f, 2.0f, false, 0.0f, "", "0.0 dB" },
    { "op_6_feedback", "Op 6 Feedback", 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, "", "0%" },
};

// Declared after the processor, params is initialised after it, so the reference it binds is
// valid.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    KelvraAudioProcessor processor;
    // Index i of this array must correspond to row i of parameterTable.
    const juce::Array<juce::AudioProcessorParameter*>& params = processor.getParameters();
};

TEST_F (ParameterLayoutTest, MatchesTheTableRowByRow)
{
    // Both counts are asserted first because the loop indexes the table with the processor's
    // indices; with a mismatch it would read past the table.
    ASSERT_EQ (std::size (parameterTable), 83u);
    ASSERT_EQ (params.size(), 83);

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        // Every parameter must be ranged; ASSERT_NE ends the test instead of dereferencing a null.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        // A maximum length of 100 is longer than any name, so no name is truncated.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 0);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_NEAR (range.skew, row.skew, 1e-5f);
        EXPECT_EQ (range.symmetricSkew, row.symmetricSkew);
        EXPECT_EQ (ranged->getLabel(), juce::String (row.label));
        // Default values are compared in real units, e.g. op_2_level's normalised default converts
        // back to 0.0.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        // A fresh processor still holds its defaults, so the current text is the default text.
        EXPECT_EQ (ranged->getCurrentValueAsText(), row.defaultText);
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

// The item counts match the table's ranges: five shapes for 0..4, two modes for 0..1 and three
// chorus types for 0..2.
TEST_F (ParameterLayoutTest, ChoiceItems)
{
    const auto items = [this] (const char* id) {
        return dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState.getParameter (id))->choices;
    };
    for (int op = 1; op <= 6; ++op)
        EXPECT_EQ (items (("op_" + std::to_string (op) + "_shape").c_str()),
                   juce::StringArray ({ "Sine", "Triangle", "Saw", "Square", "Noise" }));
    EXPECT_EQ (items ("mode"), juce::StringArray ({ "Poly", "Mono" }));
    EXPECT_EQ (items ("chorus_type"), juce::StringArray ({ "I", "II", "I+II" }));
}

// Operators 1 to 5 have ten rows each and operator 6 has nine, with no vel row, so its shape ends
// at index 58. The fifteen mod rows fill 59 to 73 and the nine globals fill 74 to 82.
TEST_F (ParameterLayoutTest, IndexLandmarksAndAbsentIds)
{
    const auto idAt = [this] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(); };
    EXPECT_EQ (idAt (0), "op_1_ratio");
    EXPECT_EQ (idAt (58), "op_6_shape");
    EXPECT_EQ (idAt (59), "mod_2_1");
    EXPECT_EQ (idAt (73), "mod_6_5");
    EXPECT_EQ (idAt (74), "mode");
    EXPECT_EQ (idAt (82), "op_6_feedback");

    // op_6_vel is absent. Every mod id with j >= i, diagonal included, is also absent, so
    // modulation exists only from a higher-numbered operator to a lower-numbered one.
    EXPECT_EQ (processor.valueTreeState.getParameter ("op_6_vel"), nullptr);
    for (int i = 1; i <= 6; ++i)
        for (int j = i; j <= 6; ++j)
            EXPECT_EQ (processor.valueTreeState.getParameter ("mod_" + juce::String (i) + "_" + juce::String (j)), nullptr);
}

// Positions along the travel, computed from the skew formula rather than from JUCE.
TEST_F (ParameterLayoutTest, TravelFollowsTheSkew)
{
    // With a symmetric skew, the middle of the travel maps to the middle of -100..100, which is 0
    // ct.
    auto* fine = processor.valueTreeState.getParameter ("op_1_fine");
    EXPECT_NEAR (fine->convertFrom0to1 (0.5f), 0.0f, 1e-4f);
    // Each half spans 100 ct; a quarter of the travel is half of a half: 100 x 0.5^(1/k).
    const double k = std::log (0.5) / std::log (0.1);
    const auto quarter = static_cast<float> (100.0 * std::pow (0.5, 1.0 / k));
    EXPECT_NEAR (quarter, 10.0f, 1e-3f);
    // The tolerance 0.051 allows for snapping to the 0.1 ct interval.
    EXPECT_NEAR (fine->convertFrom0to1 (0.75f), quarter, 0.051f); // snapped to 0.1 ct
    EXPECT_NEAR (fine->convertFrom0to1 (0.25f), -quarter, 0.051f);

    auto* master = processor.valueTreeState.getParameter ("master_out");
    // start + span × 0.5^(1/skew) = -60 + 66 × 0.7071 = -13.33 dB.
    const auto middle = static_cast<float> (-60.0 + 66.0 * std::pow (0.5, 1.0 / 2.0));
    EXPECT_NEAR (middle, -13.33f, 0.01f);
    EXPECT_NEAR (master->convertFrom0to1 (0.5f), middle, 0.051f);

    // With skew 0.5, 2 s × 0.5^2 = 0.5 s; the interval is 0, so there is no snapping and the
    // tolerance stays tight.
    auto* glide = processor.valueTreeState.getParameter ("glide");
    EXPECT_NEAR (glide->convertFrom0to1 (0.5f), 0.5f, 1e-5f);
}
} // namespace
