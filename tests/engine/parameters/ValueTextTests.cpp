/*
 * Checks how the processor's parameters turn values into text and text into values, and calls the
 * ValueTexts formatters directly. The fixture maps plain values to and from the normalised 0..1
 * form through each parameter's own range, so every case is written in the units the parameter
 * shows. The free tests pin down four things: rounding of exact halves, fixed notation with its
 * sign, printing of non-finite and huge values, and independence from the global C++ locale. A
 * fixture test also requires typed non-finite or overflowing numbers to land inside 0..1.
 */
#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ValueTexts.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

namespace
{
class ValueTextTest : public ::testing::Test
{
protected:
    // Normalises the plain value with the parameter's range before asking for its text, so every
    // id used here must exist in the processor's layout.
    juce::String textOf (const char* id, float value)
    {
        auto* p = processor.valueTreeState.getParameter (id);
        return p->getText (p->convertTo0to1 (value), 0);
    }

    // Reverse of textOf: getValueForText yields a normalised value that the range maps back to
    // plain units, so any clamping shows up as the range's ends.
    float valueOf (const char* id, const char* text)
    {
        auto* p = processor.valueTreeState.getParameter (id);
        return p->convertFrom0to1 (p->getValueForText (text));
    }

    // Built anew by the fixture for each test, so no test sees parameter state left by another.
    KelvraAudioProcessor processor;
};

struct TextCase { const char* id; float value; const char* text; };

TEST_F (ValueTextTest, ValueToText)
{
    // Times switch from whole milliseconds to seconds with two decimals at one second (0.999 gives
    // 999ms, 1.0 gives 1.00s), and glide 0.0004 is 0.4 ms, which rounds to 0ms. Percentages have
    // no decimals, dB and ct have one, ratios have two, and choice parameters print their names.
    const TextCase cases[] = {
        { "op_1_ratio", 0.5f, "0.50" },
        { "op_1_ratio", 32.0f, "32.00" },
        { "op_2_ratio", 3.14f, "3.14" },
        { "op_1_fine", -12.5f, "-12.5 ct" },
        { "op_1_fine", 100.0f, "100.0 ct" },
        { "op_1_gain", -60.0f, "-60.0 dB" },
        { "op_1_gain", -0.3f, "-0.3 dB" },
        { "master_out", 6.0f, "6.0 dB" },
        { "op_1_vel", 0.5f, "50%" },
        { "op_1_vel", 0.0f, "0%" },
        { "mod_2_1", 0.25f, "25%" },
        { "op_1_attack", 0.999f, "999ms" },
        { "op_1_attack", 1.0f, "1.00s" },
        { "op_1_attack", 5.0f, "5.00s" },
        { "op_1_attack", 0.001f, "1ms" },
        { "glide", 0.0004f, "0ms" },
        { "glide", 2.0f, "2.00s" },
        { "reverb_size", 0.1f, "100ms" },
        { "reverb_size", 10.0f, "10.00s" },
        { "op_1_shape", 3.0f, "Square" },
        { "mode", 1.0f, "Mono" },
        { "chorus_type", 2.0f, "I+II" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.id, c.value), c.text) << c.id << " " << c.value;
}

// Exact halves of the single-precision product go to the even neighbour.
TEST (ValueTextFamilies, RoundsHalvesToEven)
{
    // Each value is a power-of-two fraction, so its products by 100 and by 1000 are exact in
    // single precision and a true half reaches the rounding.
    const struct { float value; const char* percent; const char* time; } cases[] = {
        { 0.125f, "12%", "125ms" },    // 12.5 -> 12
        { 0.375f, "38%", "375ms" },    // 37.5 -> 38
        { 0.0625f, "6%", "62ms" },     // 6.25 -> 6, 62.5 -> 62
        { 0.1875f, "19%", "188ms" },   // 18.75 -> 19, 187.5 -> 188
        { 0.0078125f, "1%", "8ms" },   // 0.78125 -> 1, 7.8125 -> 8
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ValueTexts::percentToText (c.value, 0), c.percent) << c.value;
        EXPECT_EQ (ValueTexts::timeToText (c.value, 0), c.time) << c.value;
    }
}

TEST (ValueTextFamilies, FixedNotationIsCorrectlyRoundedAndSigned)
{
    EXPECT_EQ (ValueTexts::ratioToText (1.005f, 0), "1.00");   // 1.00499999523...
    EXPECT_EQ (ValueTexts::ratioToText (2.675f, 0), "2.67");   // 2.67499995...
    EXPECT_EQ (ValueTexts::ratioToText (2.125f, 0), "2.12");   // exact half, round-half-even of the printer
    // -0.01 ct and -0.04 dB round to zero but keep their minus sign, so small negative inputs
    // print as -0.0.
    EXPECT_EQ (ValueTexts::centsToText (-0.01f, 0), "-0.0 ct");
    EXPECT_EQ (ValueTexts::decibelsToText (-0.04f, 0), "-0.0 dB");
    EXPECT_EQ (ValueTexts::timeToText (2.5f, 0), "2.50s");
}

// Values no parameter holds (a host may still ask for their texts) print as numbers.
TEST (ValueTextFamilies, ValuesBeyondTheIntegersPrintAsNumbers)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (ValueTexts::percentToText (infinity, 0), "inf%");
    EXPECT_EQ (ValueTexts::percentToText (-infinity, 0), "-inf%");
    EXPECT_TRUE (ValueTexts::timeToText (-infinity, 0).endsWith ("infms"));
    EXPECT_TRUE (ValueTexts::percentToText (std::numeric_limits<float>::quiet_NaN(), 0).endsWith ("nan%"));
    EXPECT_EQ (ValueTexts::percentToText (1.0e20f, 0), "9999999778196308361216%"); // 1e22 in single precision
    EXPECT_EQ (ValueTexts::percentToText (9.0e15f, 0), "899999951516336128%");     // 9e17: a long long still
}

// JUCE reads "nan" and "inf" as numbers: a typed NaN must not reach a parameter;
// nor may an exponent too long for an int (the reader overflowed on it).
TEST_F (ValueTextTest, TextsOfNonFiniteNumbersGiveValuesInTheRange)
{
    // Covers case variants, signs, unit suffixes and exponents far beyond int range.
    const char* texts[] = { "nan", "NaN%", "-nan ms", "inf", "-inf", "inf ms", "1e99999999999", "-1e-99999999999 ms" };
    for (const char* id : { "op_1_level", "op_1_attack", "op_1_fine", "master_out" })
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
        // Ends this test before the pointer is used if an id is not in the layout or its parameter
        // is not ranged.
        ASSERT_NE (parameter, nullptr) << id;
        for (const char* text : texts)
        {
            const auto value = parameter->getValueForText (text);
            // Written as two comparisons so that a NaN result fails, since every comparison with
            // NaN is false.
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << id << " " << text << ": " << value;
        }
    }
}

// A process locale with a decimal comma must not change the texts.
TEST (ValueTextFamilies, IgnoresTheGlobalLocale)
{
    // A numpunct facet reporting a comma as the decimal point; with it installed globally,
    // locale-aware formatting would print 1,50.
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the locale it replaces, which is restored at the end; EXPECT
    // rather than ASSERT keeps that restore reachable after a failure.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));
    EXPECT_EQ (ValueTexts::ratioToText (1.5f, 0), "1.50");
    EXPECT_EQ (ValueTexts::timeToText (1.25f, 0), "1.25s");
    std::locale::global (previous);
}

TEST_F (ValueTextTest, TextToValue)
{
    // Unit case and surrounding spaces are ignored, and a bare number is read in the display unit:
    // for times that is seconds, so '0.25' and '250 ms' both give 0.25. Text with no number reads
    // as 0 before the range clamps it, so 'abc' gives attack's minimum of 0.001 and '-1e3' cents
    // gives -100.
    const TextCase cases[] = {
        { "op_1_attack", 0.25f, "250 ms" },
        { "op_1_attack", 0.25f, "250MS" },
        { "op_1_attack", 0.25f, "250mS  " },
        { "op_1_attack", 0.25f, "0.25" },
        { "op_1_attack", 2.0f, "2" },
        { "op_1_attack", 2.0f, "2s" },
        { "op_1_attack", 0.001f, "abc" },     // no number: 0, limited to the range
        { "op_1_attack", 5.0f, "7 s" },       // limited to the range
        { "reverb_size", 0.1f, "" },
        { "glide", 0.0f, "nothing" },
        { "op_1_vel", 0.5f, "50%" },
        { "op_1_vel", 0.5f, "50" },
        { "op_1_vel", 1.0f, "250%" },
        { "op_1_gain", -3.0f, "-3 dB" },
        { "op_1_gain", -3.0f, "  -3" },
        { "op_1_fine", 12.5f, "12.5 ct" },
        { "op_1_fine", -100.0f, "-1e3" },
        { "op_1_ratio", 2.5f, "2.5x" },
        { "master_out", 0.0f, "zero" },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (valueOf (c.id, c.text), c.value, 1e-4f) << c.id << " '" << c.text << "'";
}
} // namespace
