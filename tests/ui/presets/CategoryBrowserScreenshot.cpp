// The browser as a person sees it: open over a 1036 x 665 window on the Keys category,
// written to the build folder's pictures as PNG.
#include "PresetUiTestSupport.h"

namespace
{
using namespace PresetUi;

// The window behind the browser: the panel's background picture and the preset bar
// where the editor puts it at this size.
class Window : public juce::Component
{
public:
    explicit Window (quor::PresetPanel& p) : panel (p)
    {
        addAndMakeVisible (panel);
        panel.customLayout = [] {};
        panel.setBounds (380, 22, 414, 42);
        panel.prevButton.setBounds (0, 0, 41, 42);
        panel.presetCombo.setBounds (41, 0, 231, 42);
        panel.nextButton.setBounds (272, 0, 41, 42);
        panel.saveButton.setBounds (329, 0, 42, 42);
        panel.loadButton.setBounds (371, 0, 43, 42);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        const auto background = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
        if (background.isValid())
            g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight() * 1.013026f),
                         juce::RectanglePlacement::stretchToFit);
    }

    quor::PresetPanel& panel;
};

// Drawn by the editor's look, the process default while an editor exists. The panel
// comes after the fixture's own manager callbacks, which it replaces.
class BrowserScreenshot : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        bar = std::make_unique<quor::PresetPanel> (manager());
        frame = std::make_unique<Window> (*bar);
    }

    void TearDown() override
    {
        frame.reset();
        bar.reset();
        PresetFixture::TearDown();
    }

    UiTest::DefaultLook<CustomLAF> look;
    std::unique_ptr<quor::PresetPanel> bar;
    std::unique_ptr<Window> frame;
};

TEST_F (BrowserScreenshot, KeysCategoryOverTheWholeWindow)
{
    auto& panel = *bar;
    auto& window = *frame;
    // Styled as the editor styles the bar, at the window's scale of 1036 / 1555.
    look.look.scale = 1036.0f / 1555.0f;
    for (auto* button : { &panel.prevButton, &panel.nextButton, &panel.saveButton, &panel.loadButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->getProperties().set ("fontScale", button == &panel.prevButton || button == &panel.nextButton ? 1.2 : 1.5);
        button->getProperties().set ("presetButton", true);
    }
    panel.presetCombo.getProperties().set ("arrowSize", 10.745);
    panel.prevButton.setButtonText ({});
    panel.nextButton.setButtonText ({});
    panel.setUseCategoryBrowser (true);

    window.setSize (1036, 665);
    manager().loadPreset ("Electric_Piano");
    manager().setCategoryFilter ("Keys");
    panel.presetCombo.showPopup();

    auto* browser = findAll<quor::CategoryBrowser> (window).front();
    ASSERT_EQ (browser->getCurrentCategory(), "Keys");
    ASSERT_EQ (panel.presetCombo.getText(), "Electric Piano");
    ASSERT_EQ (gridButtons (*browser).size(), 13u);

    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (UiTest::writePng (image, UiTest::pictureFolder().getChildFile ("category-browser-keys.png")));

    // The combo box at (421, 22, 231, 42): the box at x 421 + (231 - 600) / 2 = 237, below it.
    EXPECT_EQ (browser->getPanelBounds(), juce::Rectangle<int> (237, 64, 600, 400));
    const auto keys = findButton (*browser, "Keys")->getBounds();
    EXPECT_EQ (image.getPixelAt (keys.getRight() - 5, keys.getCentreY()), juce::Colour (0xFFCF5C36));
    auto* current = findButton (*browser, "Electric Piano");
    ASSERT_NE (current, nullptr);
    const auto centre = window.getLocalPoint (current, juce::Point<int> (current->getWidth() - 5, current->getHeight() / 2));
    EXPECT_EQ (image.getPixelAt (centre.x, centre.y), juce::Colour (0xFFCF5C36));
}
} // namespace
