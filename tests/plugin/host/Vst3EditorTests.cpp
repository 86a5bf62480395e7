// The plug-in's editor opened by a real host from the built bundle, on the X server
// (or the Windows desktop), and photographed from the screen as a user would see it.
#include "tests/plugin/host/ScreenPixels.h"
#include "tests/plugin/host/Vst3HostFixture.h"

#include <set>

namespace
{
void runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// How many distinct colours a picture holds: a blank or flat window has a handful.
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

juce::File pictureFolder()
{
    auto folder = juce::File (KELVRA_TEST_PICTURES);
    folder.createDirectory();
    return folder;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST_F (Vst3Host, OpensTheEditorAtItsDefaultSizeAndDrawsIt)
{
    // No size kept by an earlier editor (under Wine the user's files are the session's).
    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quorlane").getChildFile ("Kelvra").getChildFile ("Properties.bin").deleteFile();

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1036);
    EXPECT_EQ (editor->getHeight(), 665);

    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);

    for (const auto& [w, h] : { std::pair { 1036, 665 }, std::pair { 2072, 1330 } })
    {
        editor->setSize (w, h);
        // The keyboard's white keys along the bottom, the panel's dark colours above.
        const auto keyPixel = [w = w, h = h] (const juce::Image& p) { return p.getPixelAt (w / 2 + w / 80, h - h / 40); };
        const auto panelPixel = [w = w, h = h] (const juce::Image& p) { return p.getPixelAt (w / 2, h / 4); };

        // The plug-in's window is drawn once the host and the X server have caught up,
        // the keyboard at the bottom last of all.
        juce::Image picture;
        for (int waited = 0; waited < 15000; waited += 250)
        {
            runMessagesFor (250);
            picture = screenPixels (editor->getScreenBounds());
            if (editor->getWidth() == w && picture.getWidth() == w && distinctColours (picture) > 200
                && keyPixel (picture).getBrightness() > 0.75f)
                break;
        }
        ASSERT_EQ (editor->getWidth(), w);
        ASSERT_EQ (editor->getHeight(), h);
        ASSERT_EQ (picture.getWidth(), w);
        ASSERT_EQ (picture.getHeight(), h);
        writePng (picture, "host-editor-" + juce::String (w) + "x" + juce::String (h) + ".png");
        EXPECT_GT (distinctColours (picture), 200) << "a drawn panel, not a blank window";

        EXPECT_GT (keyPixel (picture).getBrightness(), 0.75f) << keyPixel (picture).toString();
        EXPECT_LT (panelPixel (picture).getBrightness(), 0.4f);
    }

    editor.reset();
    instance->releaseResources();
}
