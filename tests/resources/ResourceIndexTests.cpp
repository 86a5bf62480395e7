/*
 * Tests the generated BinaryData index: that each name follows from its file name, that both
 * lookups by name work, that the embedded images and fonts decode, and (off Windows) how the
 * generator itself behaves when run in a temporary folder on small fake assets. The naming rule is
 * written out again here, so a change to the generator's rule makes these tests fail.
 */
#include "resources/BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The naming rule, written out again: blanks and '.' become '_', a leading digit gets a '_'.
juce::String resourceNameOf (const juce::String& fileName)
{
    // replaceCharacters maps each character of " ." to the character at the same place in "__", so
    // "Ethereal Keys.kvprst" becomes "Ethereal_Keys_kvprst".
    const auto name = fileName.replaceCharacters (" .", "__");
    // "888 Organ.kvprst" first becomes "888_Organ_kvprst" and then "_888_Organ_kvprst", because a
    // C++ identifier can't start with a digit.
    return juce::CharacterFunctions::isDigit (name[0]) ? "_" + name : name;
}

std::string stringOrNull (const char* text)
{
    // Lookups may return null. This turns such a result into a printable string, so EXPECT_EQ can
    // compare it without building a std::string from a null pointer.
    return text == nullptr ? std::string ("<null>") : std::string (text);
}

TEST (ResourceIndex, EveryNameFollowsTheNamingRuleFromItsFileName)
{
    // 113 resources in all, 102 of them presets, which leaves 11. That is as many as the nine
    // images and two fonts checked below.
    ASSERT_EQ (BinaryData::resourceCount, 113);

    int presets = 0;
    for (int i = 0; i < BinaryData::resourceCount; ++i)
    {
        EXPECT_EQ (juce::String (BinaryData::resourceNames[i]), resourceNameOf (BinaryData::resourceFileNames[i]));
        // Each generated name must lead back to exactly the file name it came from.
        EXPECT_EQ (stringOrNull (BinaryData::getNamedResourceOriginalFilename (BinaryData::resourceNames[i])),
                   BinaryData::resourceFileNames[i]);
        // Presets are counted by the suffix the rule gives to ".kvprst" files.
        if (juce::String (BinaryData::resourceNames[i]).endsWith ("_kvprst"))
            ++presets;
    }
    EXPECT_EQ (presets, 102);
}

TEST (ResourceIndex, NamingRuleCases)
{
    // "pluck.exe.kvprst" shows that every dot is replaced, not only the last one. "888 Organ"
    // shows the underscore added before a leading digit.
    const struct { const char* name; const char* fileName; } cases[] {
        { "Aggression_kvprst", "Aggression.kvprst" },
        { "Ethereal_Keys_kvprst", "Ethereal Keys.kvprst" },
        { "pluck_exe_kvprst", "pluck.exe.kvprst" },
        { "_888_Organ_kvprst", "888 Organ.kvprst" },
        { "Knob_png", "Knob.png" },
        { "Lato_ttf", "Lato.ttf" },
        { "LatoBold_ttf", "LatoBold.ttf" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stringOrNull (BinaryData::getNamedResourceOriginalFilename (c.name)), c.fileName) << c.name;
}

TEST (ResourceIndex, FileNameLookupNeedsTheExactName)
{
    // None of these is accepted: the unconverted file name, a change of case, a missing suffix,
    // the empty string or a trailing blank.
    for (const auto* name : { "Ethereal_Keys", "ethereal_keys_kvprst", "Ethereal Keys.kvprst", "Knob.png", "", "Knob_png " })
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr) << name;
}

TEST (ResourceIndex, ByteLookupGivesEachResourceItsBytes)
{
    int size = -1;
    const auto* knob = BinaryData::getNamedResource ("Knob_png", size);
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob, BinaryData::Knob_png);
    EXPECT_EQ (size, BinaryData::Knob_pngSize);
    // The first eight bytes must be the PNG signature, which shows the pointer reaches the file's
    // own contents.
    EXPECT_EQ (std::memcmp (knob, "\x89PNG\r\n\x1a\n", 8), 0);

    // Every resource is found under its own name, and no two share their bytes.
    std::set<const char*> seen;
    for (int i = 0; i < BinaryData::resourceCount; ++i)
    {
        const auto* data = BinaryData::getNamedResource (BinaryData::resourceNames[i], size);
        ASSERT_NE (data, nullptr) << BinaryData::resourceNames[i];
        EXPECT_GT (size, 0);
        // Distinct pointers show that no two names are answered with the same resource.
        EXPECT_TRUE (seen.insert (data).second);
    }
}

TEST (ResourceIndex, ByteLookupOfUnknownNullAndEmptyNames)
{
    for (const auto* name : { "knob_png", "Knob.png", "KNOB_PNG", "Knob_pn", "", static_cast<const char*> (nullptr) })
    {
        // size starts at 123, so the test can see that a miss writes 0 into it instead of leaving
        // it as it was.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << stringOrNull (name);
        EXPECT_EQ (size, 0);
    }
}

TEST (ResourceIndex, ByteLookupSelectsByTheHashAlone)
{
    // "Kn" and "LO" add the same to the x31 hash ('K' * 31 + 'n' == 'L' * 31 + 'O'),
    // so "LOob_png" hashes like "Knob_png" and gets its bytes.
    ASSERT_EQ ('K' * 31 + 'n', 'L' * 31 + 'O');
    int size = 0;
    // With K=75, n=110, L=76 and O=79, both pairs give 2435. The characters after them are the
    // same, so the two whole hashes agree, and the lookup hands "LOob_png" the Knob bytes without
    // comparing names.
    EXPECT_EQ (BinaryData::getNamedResource ("LOob_png", size), BinaryData::Knob_png);
    EXPECT_EQ (size, BinaryData::Knob_pngSize);
}

TEST (ResourceIndex, ImagesDecodeWithTheirSizes)
{
    const struct { const char* data; int size; int width; int height; } images[] {
        { BinaryData::QuorLogo_png, BinaryData::QuorLogo_pngSize, 512, 512 },
        { BinaryData::Quorlane_png, BinaryData::Quorlane_pngSize, 128, 128 },
        { BinaryData::Background_png, BinaryData::Background_pngSize, 3077, 2000 },
        { BinaryData::Knob_png, BinaryData::Knob_pngSize, 256, 16128 },
        { BinaryData::KnobModCarrier_png, BinaryData::KnobModCarrier_pngSize, 256, 16128 },
        { BinaryData::KnobModMod_png, BinaryData::KnobModMod_pngSize, 256, 16128 },
        { BinaryData::SliderThumb_png, BinaryData::SliderThumb_pngSize, 256, 256 },
        { BinaryData::ModButtonCarrier_png, BinaryData::ModButtonCarrier_pngSize, 46, 34 },
        { BinaryData::ModButtonOverlay_png, BinaryData::ModButtonOverlay_pngSize, 46, 34 },
    };

    for (const auto& image : images)
    {
        const auto decoded = juce::ImageFileFormat::loadFrom (image.data, static_cast<size_t> (image.size));
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), image.width);
        EXPECT_EQ (decoded.getHeight(), image.height);
        EXPECT_TRUE (decoded.hasAlphaChannel());

        // A strip taller than it is wide must be a whole number of square frames, for example
        // 16128 / 256 = 63.
        if (image.height > image.width)
        {
            EXPECT_EQ (image.height % image.width, 0);
            EXPECT_EQ (image.height / image.width, 63);
        }
    }
}

TEST (ResourceIndex, FontsAreLatoRegularAndBold)
{
    const struct { const char* data; int size; const char* style; } fonts[] {
        { BinaryData::Lato_ttf, BinaryData::Lato_ttfSize, "Regular" },
        { BinaryData::LatoBold_ttf, BinaryData::LatoBold_ttfSize, "Bold" },
    };
    for (const auto& font : fonts)
    {
        // The font is loaded straight from the embedded bytes, without installing it.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, static_cast<size_t> (font.size));
        ASSERT_NE (typeface, nullptr);
        // FreeType names the family and the style apart; Windows' GDI gives the
        // full name ("Lato Bold") and no style.
        EXPECT_EQ ((typeface->getName() + " " + typeface->getStyle()).trim(), juce::String ("Lato ") + font.style);
    }
}

#if ! JUCE_WINDOWS
// The generator, a tool of the build machine, run on real files in a temporary
// folder (where it runs: not under Wine).
class ResourceIndexGenerator : public ::testing::Test
{
protected:
    // Each test gets its own folder, named with a new Uuid and deleted afterwards, so no run sees
    // another run's output.
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the generator on assets of the given file names; returns its exit code.
    int generate (const juce::StringArray& fileNames, juce::String& output)
    {
        // The generator writes a header, an index source and a data source into the folder. Each
        // asset is then added as its own --asset argument.
        juce::StringArray command { KELVRA_PYTHON, KELVRA_RESOURCE_INDEX_GENERATOR,
                                    "--header", header().getFullPathName(),
                                    "--index", folder.getChildFile ("Index.cpp").getFullPathName(),
                                    "--data", folder.getChildFile ("Data.cpp").getFullPathName() };
        for (const auto& fileName : fileNames)
        {
            const auto asset = folder.getChildFile ("assets").getChildFile (fileName);
            asset.getParentDirectory().createDirectory();
            // Each fake asset holds its own file name as text, so its size is the length of that
            // name. "888 Organ.kvprst" and "pluck.exe.kvprst" both give 16, and "Aa.png" gives 6.
            asset.replaceWithText (fileName);
            command.add ("--asset");
            command.add (asset.getFullPathName());
        }

        juce::ChildProcess process;
        // Returns -1 if the process can't be started at all.
        if (! process.start (command))
            return -1;
        // The output is read to the end before waiting, so the tests can check the messages
        // printed on a refusal.
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return static_cast<int> (process.getExitCode());
    }

    juce::File header() const { return folder.getChildFile ("BinaryData.h"); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("index-" + juce::Uuid().toString()) };
};

TEST_F (ResourceIndexGenerator, RefusesNamesWhoseHashesCollide)
{
    // "Aa" and "BB" hash alike ('A' * 31 + 'a' == 'B' * 31 + 'B'), and so do "Aa_png" and "BB_png".
    juce::String output;
    // 65*31+97 and 66*31+66 both give 2112. The generator must exit non-zero, name both colliding
    // resources and write no header.
    EXPECT_NE (generate ({ "Aa.png", "BB.png" }, output), 0);
    EXPECT_TRUE (output.contains ("Aa_png") && output.contains ("BB_png")) << output;
    EXPECT_FALSE (header().exists());
}

TEST_F (ResourceIndexGenerator, RefusesNamesThatCoincideAndForeignCharacters)
{
    // "a b.png" and "a.b.png" both map to "a_b_png". '-' is not covered by the rule, so
    // "Knob-1.png" would give no valid identifier.
    const juce::StringArray refused[] { { "a b.png", "a.b.png" }, { "Knob-1.png" } };
    for (const auto& fileNames : refused)
    {
        juce::String output;
        EXPECT_NE (generate (fileNames, output), 0) << fileNames.joinIntoString (", ");
        EXPECT_FALSE (header().exists());
    }
}

TEST_F (ResourceIndexGenerator, WritesAConstantPerResource)
{
    juce::String output;
    ASSERT_EQ (generate ({ "888 Organ.kvprst", "pluck.exe.kvprst", "Aa.png" }, output), 0) << output;

    // The header must declare a pointer and a size for each resource, plus the total count.
    const auto text = header().loadFileAsString();
    for (const auto* expected : { "extern const char* const _888_Organ_kvprst;", "_888_Organ_kvprstSize = 16;",
                                  "extern const char* const pluck_exe_kvprst;", "pluck_exe_kvprstSize = 16;",
                                  "Aa_pngSize = 6;", "resourceCount = 3;" })
        EXPECT_TRUE (text.contains (expected)) << expected;
}
#endif
} // namespace
