// Checks the images that the artwork generator writes at build time: their
// format and size, the film strips' frames and pointer travel, the look of the
// markers, thumb, logos and panel, and that the generator is deterministic.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>

namespace
{
// The folder of images written by the artwork generator during the build. Every image test reads
// from here.
const juce::File artworkDir { KELVRA_ARTWORK_DIR };

constexpr double pi = 3.14159265358979323846;

juce::Image loadImage (const juce::String& name)
{
    return juce::ImageFileFormat::loadFrom (artworkDir.getChildFile (name));
}

// Decodes each image once per name and keeps it for the rest of the run, so the large strips and
// the background are not reread by every test. A failed load stays invalid and is tried again on
// the next call.
juce::Image loadCached (const juce::String& name)
{
    static std::map<juce::String, juce::Image> cache;
    auto& image = cache[name];
    if (! image.isValid())
        image = loadImage (name);
    return image;
}

struct Rgba
{
    int r, g, b, a;
};

Rgba pixel (const juce::Image::BitmapData& data, int x, int y)
{
    // Reads through BitmapData so the channels come back as 0 to 255 integers, ready to compare.
    const auto c = data.getPixelColour (x, y);
    return { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
}

bool isAccent (Rgba p)
{
    // Accent: alpha above 200 and each channel within 24 of the accent colour's component.
    return p.a > 200 && std::abs (p.r - 0xcf) < 25 && std::abs (p.g - 0x5c) < 25 && std::abs (p.b - 0x36) < 25;
}

bool isLightGrey (Rgba p)
{
    // Light grey: nearly opaque, every channel above 160, and the channels within 23 of each other
    // so that tinted pixels don't count. For example, (200, 190, 180) counts and (200, 170, 140)
    // does not.
    return p.a > 200 && p.r > 160 && p.g > 160 && p.b > 160
        && std::max ({ p.r, p.g, p.b }) - std::min ({ p.r, p.g, p.b }) < 24;
}

//==============================================================================
struct ImageCase
{
    const char* name;
    int width, height;
};

// The same nine images with the same sizes as in the resource index tests.
const ImageCase imageCases[] {
    { "QuorLogo.png", 512, 512 },
    { "Quorlane.png", 128, 128 },
    { "Background.png", 3077, 2000 },
    { "Knob.png", 256, 16128 },
    { "KnobModCarrier.png", 256, 16128 },
    { "KnobModMod.png", 256, 16128 },
    { "SliderThumb.png", 256, 256 },
    { "ModButtonCarrier.png", 46, 34 },
    { "ModButtonOverlay.png", 46, 34 },
};

// How a case appears in test names and messages.
void PrintTo (const ImageCase& c, std::ostream* out)
{
    *out << c.name;
}

class GeneratedImage : public ::testing::TestWithParam<ImageCase>
{
};

// Reads the PNG header bytes directly. The 8-byte signature comes first, then the IHDR length and
// type at 12, width at 16 and height at 20 (big-endian), bit depth at 24, colour type at 25 and
// interlace at 28. Requiring more than 33 bytes (8 + 4 + 4 + 13 + 4) ensures the whole IHDR chunk
// is present.
TEST_P (GeneratedImage, IsAnEightBitRgbaPngOfItsSize)
{
    const auto& c = GetParam();
    const auto file = artworkDir.getChildFile (c.name);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    ASSERT_GT (bytes.getSize(), 33u);

    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    const unsigned char signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    EXPECT_EQ (0, std::memcmp (b, signature, sizeof (signature)));
    EXPECT_EQ (0, std::memcmp (b + 12, "IHDR", 4));
    // Assembles four bytes, most significant first, into an int.
    auto be32 = [b] (int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    EXPECT_EQ (c.width, be32 (16));
    EXPECT_EQ (c.height, be32 (20));
    EXPECT_EQ (8, b[24]) << "bit depth";
    EXPECT_EQ (6, b[25]) << "colour type RGBA";
    EXPECT_EQ (0, b[28]) << "interlace";

    const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (c.width, image.getWidth());
    EXPECT_EQ (c.height, image.getHeight());
    EXPECT_TRUE (image.hasAlphaChannel());
}

// Names each test after the file name up to its first dot, for example "KnobModCarrier".
INSTANTIATE_TEST_SUITE_P (AllNine, GeneratedImage, ::testing::ValuesIn (imageCases),
                          [] (const auto& testCase) { return juce::File::createLegalFileName (testCase.param.name).upToFirstOccurrenceOf (".", false, false).toStdString(); });

//==============================================================================
// Film strips: one frame is a 256 x 256 square; the knob's centre is the frame's.
constexpr int frameSize = 256;
constexpr int frameCount = 63;
const char* const stripNames[] { "Knob.png", "KnobModCarrier.png", "KnobModMod.png" };

// Angle in degrees, clockwise from twelve o'clock, of the point (x, y) of a frame.
double angleOf (double x, double y)
{
    // atan2(dx, -dy), because screen y grows downwards. (128, 0) gives atan2(0, 128) = 0 at twelve
    // o'clock, (256, 128) gives 90 at three o'clock, and (0, 128) gives -90 at nine o'clock.
    return std::atan2 (x - frameSize / 2.0, frameSize / 2.0 - y) * 180.0 / pi;
}

double radiusOf (double x, double y)
{
    return std::hypot (x - frameSize / 2.0, y - frameSize / 2.0);
}

// Mean direction of the light pointer pixels between radii 40 and 60, or nothing
// when too few are found.
std::optional<double> pointerAngle (const juce::Image::BitmapData& data, int frame)
{
    // Sums unit vectors instead of averaging angles, so pixels on both sides of ±180 don't cancel
    // each other out.
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
        {
            const auto r = radiusOf (x + 0.5, y + 0.5);
            // Frame n occupies rows n * 256 to n * 256 + 255 of the strip.
            if (r < 40.0 || r > 60.0 || ! isLightGrey (pixel (data, x, frame * frameSize + y)))
                continue;
            const auto a = angleOf (x + 0.5, y + 0.5) * pi / 180.0;
            sx += std::sin (a);
            sy += std::cos (a);
            ++count;
        }

    // With fewer than 60 matching pixels, no pointer counts as drawn in this frame.
    if (count < 60)
        return std::nullopt;
    return std::atan2 (sx, sy) * 180.0 / pi;
}

// Largest travel (degrees from the minimum at -150) of accent pixels on the value
// arc's band, or nothing when the band holds no accent.
std::optional<double> valueArcEnd (const juce::Image::BitmapData& data, int frame)
{
    std::optional<double> end;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
        {
            const auto r = radiusOf (x + 0.5, y + 0.5);
            if (r < 107.0 || r > 116.0 || ! isAccent (pixel (data, x, frame * frameSize + y)))
                continue;
            // Shifts the angle so that the minimum at -150 becomes 0, and the pointer at twelve
            // o'clock becomes 150.
            auto travel = angleOf (x + 0.5, y + 0.5) + 150.0;
            // A pixel at -155 degrees gives -5 here and wraps to 355. The next check turns that
            // back into -5.
            if (travel < 0.0)
                travel += 360.0;
            if (travel > 330.0) // the rounded cap reaching back past the minimum
                travel -= 360.0;
            // Keeps the largest travel seen so far, which is the tip of the arc.
            end = std::max (end.value_or (travel), travel);
        }
    return end;
}

class KnobStrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P (KnobStrip, HasSixtyThreeSquareFramesStackedVertically)
{
    // The same strip is loaded once and shared by all the strip tests.
    const auto strip = loadCached (GetParam());
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (frameSize, strip.getWidth());
    EXPECT_EQ (0, strip.getHeight() % strip.getWidth());
    EXPECT_EQ (frameCount, strip.getHeight() / strip.getWidth());
}

TEST_P (KnobStrip, PointerTurnsOverThreeHundredDegreesInEqualSteps)
{
    const auto strip = loadCached (GetParam());
    ASSERT_EQ (frameSize * frameCount, strip.getHeight());
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);

    std::optional<double> previous;
    for (int frame = 0; frame < frameCount; ++frame)
    {
        const auto angle = pointerAngle (data, frame);
        ASSERT_TRUE (angle.has_value()) << "no pointer in frame " << frame;
        // The pointer moves from -150 to +150 in 62 steps of 300/62, about 4.84 degrees each, so
        // frame 31 points straight up. The tolerance is 2 degrees, and each step must exceed 3
        // degrees.
        const auto expected = -150.0 + 300.0 * frame / (frameCount - 1);
        EXPECT_NEAR (expected, *angle, 2.0) << "frame " << frame;
        if (previous)
        {
            EXPECT_GT (*angle, *previous + 3.0) << "frame " << frame;
        }
        previous = angle;
    }
}

TEST_P (KnobStrip, ValueArcRunsFromTheMinimumToThePointer)
{
    const auto strip = loadCached (GetParam());
    ASSERT_EQ (frameSize * frameCount, strip.getHeight());
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);

    // At frame 0 the knob sits at its minimum, so the band must hold no accent pixel.
    EXPECT_FALSE (valueArcEnd (data, 0).has_value()) << "the minimum shows no value arc";

    std::optional<double> previous;
    for (int frame = 1; frame < frameCount; ++frame)
    {
        const auto end = valueArcEnd (data, frame);
        ASSERT_TRUE (end.has_value()) << "no value arc in frame " << frame;
        // The pointer is given in travel from the minimum: frame 31 gives 150, and frame 62 gives
        // 300.
        const auto pointer = 300.0 * frame / (frameCount - 1);
        // The arc ends at the pointer, its rounded cap a few degrees beyond.
        EXPECT_GE (*end, pointer - 1.0) << "frame " << frame;
        EXPECT_LE (*end, pointer + 10.0) << "frame " << frame;
        if (previous)
        {
            EXPECT_GT (*end, *previous) << "frame " << frame;
        }
        previous = end;
    }
}

TEST_P (KnobStrip, ConsecutiveFramesDiffer)
{
    const auto strip = loadCached (GetParam());
    ASSERT_EQ (frameSize * frameCount, strip.getHeight());
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);

    for (int frame = 1; frame < frameCount; ++frame)
    {
        int changed = 0;
        for (int y = 0; y < frameSize; ++y)
            for (int x = 0; x < frameSize; ++x)
                if (data.getPixelColour (x, frame * frameSize + y) != data.getPixelColour (x, (frame - 1) * frameSize + y))
                    ++changed;
        // At least 200 changed pixels between neighbours, so no frame is a repeat of the one
        // before.
        EXPECT_GT (changed, 200) << "frames " << frame - 1 << " and " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P (AllStrips, KnobStrip, ::testing::ValuesIn (stripNames),
                          [] (const auto& testCase) { return juce::String (testCase.param).upToFirstOccurrenceOf (".", false, false).toStdString(); });

struct MeanColour
{
    double r = 0, g = 0, b = 0;

    // Straight-line distance between two colours in RGB space.
    double distanceTo (const MeanColour& other) const { return std::hypot (r - other.r, g - other.g, b - other.b); }
};

// Mean colour of a knob's body (within radius 70, pointer left out) in the middle frame.
MeanColour bodyColour (const juce::Image& strip)
{
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);
    // 63 / 2 = 31, so the middle frame starts at row 7936.
    const int top = (frameCount / 2) * frameSize;
    MeanColour sum;
    int n = 0;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
        {
            const auto p = pixel (data, x, top + y);
            // Leaves out pixels outside radius 70 and the light grey pointer, so only the body's
            // colour is averaged.
            if (radiusOf (x + 0.5, y + 0.5) > 70.0 || isLightGrey (p))
                continue;
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
            ++n;
        }
    // Keeps the division defined when no pixel qualifies. The mean is then black.
    n = std::max (n, 1);
    return { sum.r / n, sum.g / n, sum.b / n };
}

TEST (KnobStrips, TheThreeKindsHaveVisiblyDifferentBodies)
{
    const auto general = loadCached ("Knob.png");
    const auto carrier = loadCached ("KnobModCarrier.png");
    const auto modulation = loadCached ("KnobModMod.png");
    ASSERT_TRUE (general.isValid() && carrier.isValid() && modulation.isValid());

    const auto g = bodyColour (general), c = bodyColour (carrier), m = bodyColour (modulation);
    // Each pair of the three strips must differ by more than 30 in mean body colour.
    EXPECT_GT (c.distanceTo (m), 30.0);
    EXPECT_GT (g.distanceTo (c), 30.0);
    EXPECT_GT (g.distanceTo (m), 30.0);
}

//==============================================================================
struct PixelCount
{
    int accent = 0, lightGrey = 0, visible = 0, visibleOnLeft = 0;
};

PixelCount countPixels (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    PixelCount n;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = pixel (data, x, y);
            n.accent += isAccent (p) ? 1 : 0;
            n.lightGrey += isLightGrey (p) ? 1 : 0;
            n.visible += p.a > 0 ? 1 : 0;
            // Counts any pixel that is not fully transparent in the left half, which is columns 0
            // to 22 of a 46-wide marker.
            n.visibleOnLeft += (p.a > 0 && x < image.getWidth() / 2) ? 1 : 0;
        }
    return n;
}

TEST (TabMarkers, CarrierIsAnAccentMarkAndModulatorALightOneBesideTheDigit)
{
    const auto carrier = countPixels (loadImage ("ModButtonCarrier.png"));
    const auto modulator = countPixels (loadImage ("ModButtonOverlay.png"));

    // Readable at 46 x 34: a mark of some tens of pixels, not a speck.
    EXPECT_GT (carrier.accent, 40);
    EXPECT_EQ (0, modulator.accent);
    EXPECT_GT (modulator.lightGrey, 20);

    // The left half stays clear for the tab's digit.
    EXPECT_EQ (0, carrier.visibleOnLeft);
    EXPECT_EQ (0, modulator.visibleOnLeft);
}

TEST (SliderThumb, IsASymmetricCapOnATransparentGround)
{
    const auto thumb = loadImage ("SliderThumb.png");
    ASSERT_TRUE (thumb.isValid());
    const juce::Image::BitmapData data (thumb, juce::Image::BitmapData::readOnly);

    EXPECT_EQ (255, pixel (data, 128, 128).a);
    // The four corners must be fully transparent, while the centre is fully opaque.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 255, 0 }, { 0, 255 }, { 255, 255 } })
        EXPECT_EQ (0, pixel (data, x, y).a) << x << ", " << y;

    int asymmetric = 0;
    // Compares the alpha of each column with its mirror, 255 - x, and allows a difference of up to
    // 8.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            if (std::abs (pixel (data, x, y).a - pixel (data, 255 - x, y).a) > 8)
                ++asymmetric;
    EXPECT_EQ (0, asymmetric);
    EXPECT_GT (countPixels (thumb).accent, 500) << "value line across the cap";
}

TEST (Logos, AreRoundedTilesCarryingTheAccentMark)
{
    for (const auto* name : { "Quorlane.png", "QuorLogo.png" })
    {
        const auto logo = loadImage (name);
        ASSERT_TRUE (logo.isValid()) << name;
        const juce::Image::BitmapData data (logo, juce::Image::BitmapData::readOnly);
        const auto last = logo.getWidth() - 1;
        EXPECT_EQ (0, pixel (data, 0, 0).a) << name;
        EXPECT_EQ (0, pixel (data, last, last).a) << name;
        // An opaque point a tenth of the way down the middle, together with transparent corners,
        // shows a tile with rounded corners.
        EXPECT_EQ (255, pixel (data, logo.getWidth() / 2, logo.getHeight() / 10).a) << name;

        const auto n = countPixels (logo);
        // The accent must cover more than a fortieth of the tile: 6553 pixels at 512 x 512 and 409
        // at 128 x 128.
        EXPECT_GT (n.accent, logo.getWidth() * logo.getHeight() / 40) << name;
    }
}

//==============================================================================
// The panel, drawn on the editor's 1555 x 998 design canvas that the editor
// stretches to 1.013026 times its height.
juce::Point<int> panelPixel (double designX, double designY)
{
    // The x scale is 3077 / 1555, about 1.9788, and the y scale is 2000 / 1011.0, about 1.9782. So
    // design point (640, 34) maps to pixel (1266, 67).
    return { (int) std::floor (designX * 3077.0 / 1555.0), (int) std::floor (designY * 2000.0 / (998.0 * 1.013026)) };
}

double luminance (Rgba p)
{
    // Weights each channel by the Rec. 709 luma coefficients, so green counts most.
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

TEST (Background, IsOpaqueEverywhere)
{
    const auto background = loadCached ("Background.png");
    ASSERT_TRUE (background.isValid());
    const juce::Image::BitmapData data (background, juce::Image::BitmapData::readOnly);
    int transparent = 0;
    // Samples every third pixel in both directions, about a ninth of the image.
    for (int y = 0; y < background.getHeight(); y += 3)
        for (int x = 0; x < background.getWidth(); x += 3)
            transparent += pixel (data, x, y).a != 255 ? 1 : 0;
    EXPECT_EQ (0, transparent);
}

TEST (Background, IsADarkPanelInThePalette)
{
    const auto background = loadCached ("Background.png");
    ASSERT_TRUE (background.isValid());
    const juce::Image::BitmapData data (background, juce::Image::BitmapData::readOnly);

    double sum = 0;
    int accent = 0, n = 0;
    // n is increased with x in the inner loop, so it counts exactly the sampled pixels.
    for (int y = 0; y < background.getHeight(); y += 2)
        for (int x = 0; x < background.getWidth(); x += 2, ++n)
        {
            const auto p = pixel (data, x, y);
            sum += luminance (p);
            accent += isAccent (p) ? 1 : 0;
        }
    // The mean luma must fall between 25 and 70 on the 0 to 255 scale.
    EXPECT_LT (sum / n, 70.0);
    EXPECT_GT (sum / n, 25.0);
    EXPECT_GT (accent, 0) << "section marks in the accent";
}

// Controls that draw no background of their own sit on darker wells.
struct WellCase
{
    const char* control;
    float x, y, w, h;
    // The operator tabs use 7, leaving room for whatever lies nearer to them.
    float margin = 12.0f; // design pixels between the well and the panel compared with it
};

const WellCase wellCases[] {
    { "chorus type", 71.0f, 730.0f, 137.0f, 40.0f },
    { "mode", 851.4f, 730.0f, 190.4f, 40.0f },
    { "shape 1", 159.0f, 580.1f, 64.5f, 30.7f },
    { "shape 6", 667.5f, 580.1f, 64.5f, 30.7f },
    { "preset box", 640.0f, 34.0f, 330.0f, 61.9f },
    { "save and open", 1064.35f, 33.45f, 126.0f, 61.9f },
    { "operator tabs", 1205.5f, 138.0f, 265.0f, 31.5f, 7.0f },
    { "envelope view", 1224.9f, 437.0f, 222.3f, 129.9f },
};

void PrintTo (const WellCase& c, std::ostream* out)
{
    *out << c.control;
}

class BackgroundWell : public ::testing::TestWithParam<WellCase>
{
};

TEST_P (BackgroundWell, IsDarkerThanThePanelAroundIt)
{
    const auto& c = GetParam();
    const auto background = loadCached ("Background.png");
    ASSERT_TRUE (background.isValid());
    const juce::Image::BitmapData data (background, juce::Image::BitmapData::readOnly);

    // Mean luminance of an area given in design pixels.
    auto meanLuminance = [&] (juce::Rectangle<float> area)
    {
        double sum = 0;
        int n = 0;
        // Steps one design pixel at a time and reads the image pixel that each step maps to. n
        // counts those samples.
        for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
            for (float x = area.getX(); x < area.getRight(); x += 1.0f, ++n)
            {
                const auto p = panelPixel (x, y);
                sum += luminance (pixel (data, p.x, p.y));
            }
        return sum / n;
    };

    const juce::Rectangle<float> control (c.x, c.y, c.w, c.h);
    // The middle half of the width and 40% of the height. For "chorus type" (137 x 40) that is an
    // area of 68.5 x 16.
    const auto inside = meanLuminance (control.reduced (c.w * 0.25f, c.h * 0.3f));
    // A 2-pixel strip centred margin pixels above the top edge, over the middle half of the width.
    // For "chorus type" that is y 717 to 719.
    const auto above = meanLuminance (control.withY (c.y - c.margin - 1.0f).withHeight (2.0f).reduced (c.w * 0.25f, 0.0f));
    // The same strip below the bottom edge. For "chorus type", 730 + 40 + 12 - 1 gives y 781 to
    // 783.
    const auto below = meanLuminance (control.withY (c.y + c.h + c.margin - 1.0f).withHeight (2.0f).reduced (c.w * 0.25f, 0.0f));
    // The well must be at least 5 luma darker than both strips.
    EXPECT_LT (inside + 5.0, above) << c.control;
    EXPECT_LT (inside + 5.0, below) << c.control;
}

INSTANTIATE_TEST_SUITE_P (Controls, BackgroundWell, ::testing::ValuesIn (wellCases),
                          [] (const auto& testCase) { return juce::String (testCase.param.control).removeCharacters (" ").toStdString(); });

//==============================================================================
TEST (ArtworkFont, IsLatoRegular)
{
    juce::MemoryBlock data;
    // The font file handed to the generator must itself load as Lato Regular.
    ASSERT_TRUE (juce::File (KELVRA_FONT_FILE).loadFileAsData (data));
    const auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    ASSERT_NE (nullptr, typeface);
    EXPECT_EQ (juce::String ("Lato"), typeface->getName());
    EXPECT_EQ (juce::String ("Regular"), typeface->getStyle());
}

//==============================================================================
int runGenerator (const juce::StringArray& arguments)
{
    // Runs the artwork tool with the given arguments and returns its exit code.
    juce::StringArray command { KELVRA_ARTWORK_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return -1;
    // Reads stdout and stderr to the end and discards them; only the exit code matters here.
    process.readAllProcessOutput();
    // The tool gets two minutes. After that it is killed and -1 is returned.
    if (! process.waitForProcessToFinish (120000))
    {
        process.kill();
        return -1;
    }
    return (int) process.getExitCode();
}

class ArtworkGenerator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name in the temporary folder; the folder itself is
        // created at that path on the next line.
        folder = juce::File::createTempFile ("kelvra-artwork");
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (ArtworkGenerator, AnotherRunWritesTheSameBytes)
{
    // The arguments are the output folder and then the font. Every image must come out byte for
    // byte the same as the build's copy.
    ASSERT_EQ (0, runGenerator ({ folder.getFullPathName(), KELVRA_FONT_FILE }));
    for (const auto& c : imageCases)
    {
        const auto built = artworkDir.getChildFile (c.name);
        const auto again = folder.getChildFile (c.name);
        ASSERT_TRUE (again.existsAsFile()) << c.name;
        EXPECT_TRUE (built.hasIdenticalContentTo (again)) << c.name;
    }
}

TEST_F (ArtworkGenerator, FailsWithoutWritingWhenTheFontIsMissing)
{
    // With a missing font, the run must fail and leave the output folder without a single file.
    EXPECT_NE (0, runGenerator ({ folder.getFullPathName(), folder.getChildFile ("missing.ttf").getFullPathName() }));
    EXPECT_EQ (0, folder.getNumberOfChildFiles (juce::File::findFiles));
}

TEST_F (ArtworkGenerator, FailsWhenTheFontFileIsNotAFont)
{
    const auto notAFont = folder.getChildFile ("fake.ttf");
    ASSERT_TRUE (notAFont.replaceWithText ("not a font"));
    const auto out = folder.getChildFile ("out");
    // The output folder is not created beforehand. A font file that isn't a font must fail the run
    // before any Background.png is written.
    EXPECT_NE (0, runGenerator ({ out.getFullPathName(), notAFont.getFullPathName() }));
    EXPECT_FALSE (out.getChildFile ("Background.png").existsAsFile());
}

TEST_F (ArtworkGenerator, RefusesAWrongCommandLine)
{
    // Only one argument, with no font: the tool must refuse it and write nothing.
    EXPECT_NE (0, runGenerator ({ folder.getFullPathName() }));
    EXPECT_EQ (0, folder.getNumberOfChildFiles (juce::File::findFiles));
}
} // namespace
