/*
 * Builds the synthesizer editor: it creates every control, attaches each to its parameter in the
 * processor's value tree state, styles it, restores the saved window size and makes the on-screen
 * keyboard the component that holds keyboard focus. The matrix knobs form a triangular grid of
 * cells (column, row); matrixKnob maps each cell into the level and mod knob arrays, and
 * selectOperatorPage shows one operator's page at a time from currentOperatorPage. Set-up order
 * matters: the first tab is selected only after the page controls exist, the window is sized after
 * all children are added, and focus is refused last, over the complete child list.
 */
#include "ui/editor/KelvraAudioProcessorEditor.h"

#include "ui/editor/EditorDesign.h"
#include "processor/PatchRandomiser.h"
#include "ui/editor/WindowSize.h"

#include "engine/parameters/ParameterIds.h"
#include "engine/effects/ChorusTypes.h"
#include "engine/voice/WaveShape.h"
#include "resources/BinaryData.h"
#include "ui/looks/DefaultLooks.h"
#include "ui/looks/IconGlyphs.h"

#include "ProductInfo.h"
#include "ui/StylingProperties.h"

namespace
{
// Text-box size the page controls start with; resized scales it to the window.
constexpr int pageTextBoxWidth = 50, pageTextBoxHeight = 20;
// The combo boxes' arrow size at a scale of 1 (a single-precision value).
constexpr double comboArrowSize = (double) 10.745f;
// All six operator tabs share this radio group, so turning one on turns the others off.
constexpr int operatorTabRadioGroup = 100;

// The operator page's eight controls, in page order.
constexpr ParameterIds::OperatorField pageFields[8] {
    // Index k is also slot k of operatorSliders and operatorAttachments, so reordering this array
    // moves parameters between page slots.
    ParameterIds::ratio, ParameterIds::fine, ParameterIds::gain, ParameterIds::vel,
    ParameterIds::attack, ParameterIds::decay, ParameterIds::sustain, ParameterIds::release,
};

// Rotary knobs drag both horizontally and vertically; a knob with a text box starts with a 50 x 20
// box below it, and otherwise no text box is shown.
void makeKnob (juce::Slider& slider, bool withTextBox)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    if (withTextBox)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, pageTextBoxWidth, pageTextBoxHeight);
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}
} // namespace

KelvraAudioProcessorEditor::KelvraAudioProcessorEditor (KelvraAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      adsrVisualizer (p.valueTreeState),
      keyboardComponent (p.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
      presetPanel (p.presetManager),
      updateChecker ("Kelvra", true, updateServiceAddress)
{
    setLookAndFeel (&customLookAndFeel);
    setOpaque (true);
    DefaultLooks::add (customLookAndFeel);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
    modulatorMarkerImage = juce::ImageCache::getFromMemory (BinaryData::ModButtonOverlay_png, BinaryData::ModButtonOverlay_pngSize);
    carrierMarkerImage = juce::ImageCache::getFromMemory (BinaryData::ModButtonCarrier_png, BinaryData::ModButtonCarrier_pngSize);

    // The editor itself takes no focus. The keyboard is the target both of the delayed grab and of
    // the focus keeper, and this editor listens to its keys.
    setWantsKeyboardFocus (false);
    focusTarget = &keyboardComponent;
    keyboardComponent.addKeyListener (this);
    keyboardComponent.setWantsKeyboardFocus (true);
    keyboardComponent.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, Palette::keyOutline);
    keyboardComponent.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, Palette::blackKey);
    keyboardComponent.setColour (juce::KeyboardComponentBase::upDownButtonArrowColourId, Palette::whiteKeyBottom);
    addAndMakeVisible (keyboardComponent);

    setUpMatrix();
    setUpOperatorStrip();
    setUpGlobalControls();
    setUpPageControls();

    // Turning tab 1 on with a synchronous notification runs its onClick, which shows page 1's
    // controls; those controls start hidden, so this has to come after setUpPageControls.
    operatorTabs[0].setToggleState (true, juce::sendNotificationSync);

    // The routing arrows and tab markers depend on these values, so every change repaints the
    // editor.
    for (auto& knob : modSliders)
        knob.onValueChange = [this] { repaint(); };
    for (auto& knob : levelSliders)
        knob.onValueChange = [this] { repaint(); };

    addAndMakeVisible (adsrVisualizer);
    // The keyboard is not on screen yet, so timerCallback takes the focus later, with the first
    // try after 400 ms.
    startTimer (focusTimer, focusDelayMs);
    setUpAdditions();

    // Sizing comes after every child exists, so the resized call it triggers can place all of
    // them.
    const auto size = openingWindowSize();
    setSize (size.x, size.y);

    setResizable (true, true);
    if (auto* sizeLimits = getConstrainer())
    {
        // A fixed aspect ratio keeps the stretched design canvas undistorted; this step is skipped
        // when there is no constrainer.
        sizeLimits->setFixedAspectRatio (WindowSize::aspectRatio);
        sizeLimits->setSizeLimits (WindowSize::minWidth, WindowSize::minHeight, WindowSize::maxWidth, WindowSize::maxHeight);
    }

    // No tab, box, button or view keeps the focus from the keyboard, nor takes it by a click.
    focusKeeper.refuseFocusBelowEditor();
}

KelvraAudioProcessorEditor::~KelvraAudioProcessorEditor()
{
    // The current window size is stored under the keys that openingWindowSize reads, then written
    // out while holding the settings' own lock.
    auto& settings = audioProcessor.propertiesFile;
    settings.setValue ("WindowWidth", getWidth());
    settings.setValue ("WindowHeight", getHeight());
    {
        const juce::ScopedLock lock (settings.getLock());
        settings.saveIfNeeded();
    }

    // Look-and-feel pointers are cleared before the look-and-feel members they point to are
    // destroyed along with the editor.
    updateChecker.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    DefaultLooks::remove (customLookAndFeel);
}

void KelvraAudioProcessorEditor::setUpAdditions()
{
    // One logo image serves the normal, hover and press states, tinted by a colour overlay on
    // hover and on press; a click opens the About bubble.
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::Quorlane_png, BinaryData::Quorlane_pngSize);
    logoButton.setImages (false, true, true, logo, 1.0f, juce::Colours::transparentBlack, logo, 1.0f, Palette::logoHoverTint,
                          logo, 1.0f, Palette::logoPressTint, 0.0f);
    addAndMakeVisible (logoButton);
    logoButton.onClick = [this] { showAboutBubble(); };

    // The bubble is added hidden; showAboutBubble displays it.
    addChildComponent (aboutBubble);
    aboutBubble.setColour (juce::BubbleComponent::backgroundColourId, Palette::panel);

    addAndMakeVisible (presetPanel);
    // Prev and next get a smaller font scale and empty text, while save and load get a larger
    // scale; all four are transparent and flagged as preset buttons for the look-and-feel.
    juce::TextButton* stepButtons[] { &presetPanel.prevButton, &presetPanel.nextButton };
    juce::TextButton* fileButtons[] { &presetPanel.saveButton, &presetPanel.loadButton };
    for (auto* button : { stepButtons[0], stepButtons[1], fileButtons[0], fileButtons[1] })
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    for (auto* button : stepButtons)
        button->getProperties().set (StylingProperties::fontScale, (double) 1.2f);
    for (auto* button : fileButtons)
        button->getProperties().set (StylingProperties::fontScale, (double) 1.5f);
    for (auto* button : { stepButtons[0], stepButtons[1], fileButtons[0], fileButtons[1] })
        button->getProperties().set (StylingProperties::presetButton, true);
    presetPanel.presetCombo.getProperties().set (StylingProperties::arrowSize, comboArrowSize);
    modeBox.getProperties().set (StylingProperties::arrowSize, comboArrowSize);
    for (auto* button : stepButtons)
        button->setButtonText ({});
    presetPanel.setUseCategoryBrowser (true);

    // The button shows a dice glyph and randomises the patch when clicked.
    randomiseButton.setButtonText (fontaudio::glyphText (fontaudio::glyphs::dice));
    randomiseButton.onClick = [this] { randomisePatch(); };
    randomiseButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    randomiseButton.setColour (juce::TextButton::textColourOffId, Palette::brightText);
    randomiseButton.getProperties().set (StylingProperties::fontScale, (double) 1.8f);
    randomiseButton.getProperties().set (StylingProperties::presetButton, true);
    randomiseButton.getProperties().set (StylingProperties::fontAudio, true);
    addAndMakeVisible (randomiseButton);

    // Button 0 is styled as cancel and button 1 as download, and either one is skipped if it is
    // missing or is not a TextButton; the checker itself starts hidden.
    updateChecker.setLookAndFeel (&updateCheckerLookAndFeel);
    if (auto* cancel = dynamic_cast<juce::TextButton*> (updateChecker.getButton (0)))
    {
        cancel->setColour (juce::TextButton::buttonColourId, Palette::updateButtonOff);
        cancel->setColour (juce::TextButton::textColourOffId, customLookAndFeel.textColour);
        cancel->setColour (juce::TextButton::textColourOnId, Palette::brightText);
    }
    if (auto* download = dynamic_cast<juce::TextButton*> (updateChecker.getButton (1)))
    {
        download->setColour (juce::TextButton::buttonColourId, customLookAndFeel.accentColour);
        download->setColour (juce::TextButton::textColourOffId, Palette::brightText);
        download->setColour (juce::TextButton::textColourOnId, Palette::brightText);
    }
    addChildComponent (updateChecker);
}

juce::AttributedString KelvraAudioProcessorEditor::buildAboutText() const
{
    // Font heights follow the window height: at 998 pixels the body is about 22.7, the title about
    // 41.6 and the version line about 18.5.
    const auto H = (float) getHeight();
    const juce::Font body (H / 44.0f);
    const auto title = body.withHeight (H / 24.0f).boldened();
    const auto small = body.withHeight (H / 54.0f);
    const auto colour = customLookAndFeel.textColour;

    juce::AttributedString text;
    text.append ("Kelvra", title, colour);
    // The version line uses alpha 0x99 (153 of 255), about 60% opacity.
    text.append ("\nv" + juce::String (ProductInfo::version) + "\n", small, colour.withAlpha ((juce::uint8) 0x99));
    text.append ("Font used: Lato\n", body, colour);
    return text;
}

void KelvraAudioProcessorEditor::showAboutBubble()
{
    // The bubble points at a 1 x 1 spot on the left edge, a little below a quarter of the height:
    // at 998 pixels high that is y = 235.
    aboutBubble.showAt ({ 0, juce::roundToInt ((float) getHeight() / 4.25f), 1, 1 }, buildAboutText());
}

void KelvraAudioProcessorEditor::randomisePatch()
{
    // The page is also set and refreshed directly because, when tab 1 is already on, turning it on
    // again sends no click and its onClick does not run.
    PatchRandomiser::randomisePatch (audioProcessor);
    currentOperatorPage = 0;
    operatorTabs[0].setToggleState (true, juce::sendNotificationSync);
    selectOperatorPage();
    repaint();
}

void KelvraAudioProcessorEditor::setUpMatrix()
{
    auto& state = audioProcessor.valueTreeState;
    int index = 0;
    // Fills the mod knobs column by column. Operator i's column holds rows 1 to i - 1, so six
    // operators give 1 + 2 + 3 + 4 + 5 = 15 knobs, in the order that matrixKnob indexes them.
    for (int i = 2; i <= ParameterIds::numOperators; ++i)
        for (int j = 1; j < i; ++j, ++index)
        {
            auto& knob = modSliders[(size_t) index];
            knob.getProperties().set (StylingProperties::knobType, StylingProperties::modulatorKnob);
            makeKnob (knob, false);
            addAndMakeVisible (knob);
            modAttachments[(size_t) index] = std::make_unique<SliderAttachment> (state, ParameterIds::mod (i, j), knob);
        }
}

void KelvraAudioProcessorEditor::setUpOperatorStrip()
{
    auto& state = audioProcessor.valueTreeState;
    for (int n = 1; n <= ParameterIds::numOperators; ++n)
    {
        const auto index = (size_t) (n - 1);
        auto& level = levelSliders[index];
        level.getProperties().set (StylingProperties::knobType, StylingProperties::carrierKnob);
        makeKnob (level, false);
        addAndMakeVisible (level);
        levelAttachments[index] = std::make_unique<SliderAttachment> (state, ParameterIds::op (n, ParameterIds::level), level);

        auto& tab = operatorTabs[index];
        tab.setButtonText (juce::String (n));
        tab.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        tab.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        tab.setColour (juce::TextButton::textColourOffId, customLookAndFeel.textColour);
        tab.setColour (juce::TextButton::textColourOnId, customLookAndFeel.textColour);
        tab.setRadioGroupId (operatorTabRadioGroup);
        // Clicking a tab turns it on within the radio group, and its onClick sets
        // currentOperatorPage to the tab's 0-based index and refreshes the page.
        tab.setClickingTogglesState (true);
        tab.onClick = [this, page = n - 1] {
            currentOperatorPage = page;
            selectOperatorPage();
        };
        addAndMakeVisible (tab);

        auto& shape = shapeBoxes[index];
        shape.setLookAndFeel (&fontAudioComboBoxLookAndFeel);
        // ComboBox item ids must be nonzero, so each shape's id is its item index plus 1, which is
        // the offset ComboBoxAttachment uses between an id and a parameter choice.
        for (const auto waveShape : waveShapes)
            shape.addItem (FontAudioComboBoxLAF::itemText (waveShape), waveShapeItem (waveShape) + 1);
        addAndMakeVisible (shape);
        shapeAttachments[index] = std::make_unique<ComboBoxAttachment> (state, ParameterIds::op (n, ParameterIds::shape), shape);
    }

    operatorCaption.setText ("Velocity sens.", juce::dontSendNotification);
    operatorCaption.setFont (juce::Font (25.0f));
    operatorCaption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (operatorCaption);

    makeKnob (feedbackSlider, true);
    // The feedback knob starts hidden; selectOperatorPage shows it only on the last operator's
    // page.
    addChildComponent (feedbackSlider);
    feedbackAttachment = std::make_unique<SliderAttachment> (state, ParameterIds::feedback, feedbackSlider);
}

void KelvraAudioProcessorEditor::setUpGlobalControls()
{
    auto& state = audioProcessor.valueTreeState;
    // Id 1 is polyphonic, and the glide checks below rely on that.
    modeBox.addItem ("Polyphonic", 1);
    modeBox.addItem ("Monophonic", 2);
    addAndMakeVisible (modeBox);
    modeAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIds::mode, modeBox);

    makeKnob (glideSlider, false);
    addAndMakeVisible (glideSlider);
    glideAttachment = std::make_unique<SliderAttachment> (state, ParameterIds::glide, glideSlider);
    // Glide is enabled only outside polyphonic mode; the repaint redraws the disabled cover in
    // paintOverChildren.
    modeBox.onChange = [this] {
        glideSlider.setEnabled (modeBox.getSelectedId() != 1);
        repaint();
    };
    // This is applied once here as well, because the attachment set the mode's first selection
    // before onChange was assigned.
    glideSlider.setEnabled (modeBox.getSelectedId() != 1);

    makeKnob (driftSlider, false);
    addAndMakeVisible (driftSlider);
    driftAttachment = std::make_unique<SliderAttachment> (state, ParameterIds::drift, driftSlider);

    // Parameter ids in effectSliders order: index 0 is chorus mix, 1 is reverb mix and 2 is reverb
    // size.
    const juce::String effectIds[] { ParameterIds::chorusMix, ParameterIds::reverbMix, ParameterIds::reverbSize };
    for (size_t i = 0; i < effectSliders.size(); ++i)
    {
        makeKnob (effectSliders[i], false);
        addAndMakeVisible (effectSliders[i]);
        effectAttachments[i] = std::make_unique<SliderAttachment> (state, effectIds[i], effectSliders[i]);
    }

    // Chorus type names get ids from 1 upward, in array order.
    chorusTypeBox.addItemList (juce::StringArray (quor::chorusTypeNames.data(), quor::numChorusTypes), 1);
    addAndMakeVisible (chorusTypeBox);
    chorusTypeBox.getProperties().set (StylingProperties::arrowSize, comboArrowSize);
    chorusTypeAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIds::chorusType, chorusTypeBox);

    makeKnob (masterSlider, false);
    addAndMakeVisible (masterSlider);
    masterAttachment = std::make_unique<SliderAttachment> (state, ParameterIds::masterOut, masterSlider);
}

void KelvraAudioProcessorEditor::setUpPageControls()
{
    auto& state = audioProcessor.valueTreeState;
    for (int n = 1; n <= ParameterIds::numOperators; ++n)
        for (int k = 0; k < 8; ++k)
        {
            // Slots with no control in the design are skipped and get no attachment.
            if (! EditorDesign::hasPageControl (n - 1, k))
                continue;
            auto& control = operatorSliders[(size_t) n - 1][(size_t) k];
            // Slots before firstEnvelopeControl become rotary knobs; the rest become vertical
            // sliders in the ADSR look.
            if (k < EditorDesign::firstEnvelopeControl)
            {
                makeKnob (control, true);
            }
            else
            {
                control.setSliderStyle (juce::Slider::LinearVertical);
                control.setTextBoxStyle (juce::Slider::TextBoxBelow, false, pageTextBoxWidth, pageTextBoxHeight);
                control.setLookAndFeel (&adsrLookAndFeel);
            }
            // Added hidden; selectOperatorPage shows only the current operator's row.
            addChildComponent (control);
            operatorAttachments[(size_t) n - 1][(size_t) k]
                = std::make_unique<SliderAttachment> (state, ParameterIds::op (n, pageFields[k]), control);
        }
}

juce::Point<int> KelvraAudioProcessorEditor::openingWindowSize() const
{
    auto& settings = audioProcessor.propertiesFile;
    // Uses the size saved by the last editor's destructor, or the defaults for any key not stored
    // yet, passed through WindowSize::opening.
    return WindowSize::opening (settings.getIntValue ("WindowWidth", WindowSize::defaultWidth),
                                settings.getIntValue ("WindowHeight", WindowSize::defaultHeight));
}

void KelvraAudioProcessorEditor::selectOperatorPage()
{
    // Only slots that have a control are touched, so empty slots are never shown.
    for (int n = 0; n < ParameterIds::numOperators; ++n)
        for (int k = 0; k < 8; ++k)
            if (EditorDesign::hasPageControl (n, k))
                operatorSliders[(size_t) n][(size_t) k].setVisible (n == currentOperatorPage);

    repaint();

    // The visualizer takes a 1-based operator and is reset only when that differs; a page out of
    // range leaves it unchanged.
    if (currentOperatorPage >= 0 && currentOperatorPage < ParameterIds::numOperators
        && adsrVisualizer.getOperator() != currentOperatorPage + 1)
        adsrVisualizer.setOperator (currentOperatorPage + 1);

    // The last operator's page swaps the velocity caption for feedback and shows the feedback
    // knob.
    const bool feedbackPage = currentOperatorPage == ParameterIds::numOperators - 1;
    feedbackSlider.setVisible (feedbackPage);
    operatorCaption.setText (feedbackPage ? "Feedback" : "Velocity sens.", juce::dontSendNotification);
}

void KelvraAudioProcessorEditor::timerCallback (int timerID)
{
    // A keyboard that is not on screen cannot take the focus: the timer waits
    // until the host shows the editor.
    if (timerID != focusTimer || ! keyboardComponent.isShowing())
        return;
    // The timer stops once the focus is taken, so it runs only until the first successful grab.
    keyboardComponent.grabKeyboardFocus();
    stopTimer (focusTimer);
}

bool KelvraAudioProcessorEditor::keyPressed (const juce::KeyPress&)
{
    // Returning false reports the key as unused, so JUCE keeps passing it on.
    return false;
}

bool KelvraAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Key presses heard from the keyboard component go through the same handler.
    return keyPressed (key);
}

juce::Slider* KelvraAudioProcessorEditor::matrixKnob (int column, int row)
{
    // Cells above the diagonal or outside the grid are empty.
    if (column < 0 || column >= ParameterIds::numOperators || row < 0 || row > column)
        return nullptr;
    if (row == 0)
        return &levelSliders[(size_t) column];
    // Row r of column c comes after the c(c - 1)/2 knobs of the earlier columns: cell (3, 2) gives
    // 3 + 1 = 4, the fifth mod knob, which matches setUpMatrix.
    return &modSliders[(size_t) (column * (column - 1) / 2 + row - 1)];
}
