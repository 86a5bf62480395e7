#pragma once

#include "processor/KelvraAudioProcessor.h"
#include "ui/presets/PresetPanel.h"
#include "ui/controls/BubbleMessageComponent.h"
#include "ui/controls/FocusPriorityOwner.h"
#include "ui/controls/MatrixSlider.h"
#include "ui/editor/AdsrVisualizer.h"
#include "ui/editor/CustomKeyboardComponent.h"
#include "ui/editor/KeyboardFocusKeeper.h"
#include "ui/editor/PanelBackground.h"
#include "ui/looks/AdsrLookAndFeel.h"
#include "ui/looks/FontAudioComboBoxLAF.h"
#include "ui/looks/UpdateCheckerLookAndFeel.h"
#include "ui/update/UpdateChecker.h"

#include <array>
#include <memory>

// The synthesizer's window: every parameter's control, the operator pages, the FM
// routing drawing and the on-screen keyboard, on a 1555 x 998 design canvas
// stretched to the window.
class KelvraAudioProcessorEditor : public juce::KeyListener,
                                   public juce::MultiTimer,
                                   public quor::FocusPriorityOwner,
                                   public juce::AudioProcessorEditor
{
public:
    explicit KelvraAudioProcessorEditor (KelvraAudioProcessor&);
    ~KelvraAudioProcessorEditor() override;

    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void timerCallback (int timerID) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Shows the controls of currentOperatorPage.
    void selectOperatorPage();

    // The dice: a random playable patch, then page 1.
    void randomisePatch();

    // The About text at the current window height, and the bubble showing it.
    juce::AttributedString buildAboutText() const;
    void showAboutBubble();

    // A design rectangle scaled to the current window size.
    juce::Rectangle<float> scaleDesignRect (float x, float y, float w, float h) const;

    // The web service that editors made from now on ask for the current version:
    // the build's setting, or a test's local stand-in.
    inline static juce::String updateServiceAddress = quor::UpdateService::defaultAddress();

    static constexpr int focusTimer = 0;
    static constexpr int focusDelayMs = 400;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    KelvraAudioProcessor& audioProcessor;

    CustomLAF customLookAndFeel;
    AdsrLookAndFeel adsrLookAndFeel;
    FontAudioComboBoxLAF fontAudioComboBoxLookAndFeel;
    UpdateCheckerLookAndFeel updateCheckerLookAndFeel;

    AdsrVisualizer adsrVisualizer;
    CustomKeyboardComponent keyboardComponent;

    std::array<MatrixSlider, 15> modSliders;
    std::array<std::unique_ptr<SliderAttachment>, 15> modAttachments;
    std::array<MatrixSlider, 6> levelSliders;
    std::array<std::unique_ptr<SliderAttachment>, 6> levelAttachments;
    std::array<juce::ComboBox, 6> shapeBoxes;
    std::array<std::unique_ptr<ComboBoxAttachment>, 6> shapeAttachments;
    MatrixSlider feedbackSlider;
    std::unique_ptr<SliderAttachment> feedbackAttachment;
    std::array<juce::TextButton, 6> operatorTabs;
    int currentOperatorPage = 0;
    std::array<std::array<quor::FocusDelegatingSlider, 8>, 6> operatorSliders;
    juce::Label operatorCaption;
    std::array<std::array<std::unique_ptr<SliderAttachment>, 8>, 6> operatorAttachments;
    juce::ComboBox modeBox;
    std::unique_ptr<ComboBoxAttachment> modeAttachment;
    quor::FocusDelegatingSlider glideSlider;
    std::unique_ptr<SliderAttachment> glideAttachment;
    quor::FocusDelegatingSlider driftSlider;
    std::unique_ptr<SliderAttachment> driftAttachment;
    juce::ComboBox chorusTypeBox;
    std::unique_ptr<ComboBoxAttachment> chorusTypeAttachment;
    std::array<quor::FocusDelegatingSlider, 3> effectSliders;
    std::array<std::unique_ptr<SliderAttachment>, 3> effectAttachments;
    quor::FocusDelegatingSlider masterSlider;
    std::unique_ptr<SliderAttachment> masterAttachment;

    quor::BubbleMessageComponent aboutBubble;
    juce::ImageButton logoButton;
    quor::PresetPanel presetPanel;
    juce::TextButton randomiseButton;
    quor::UpdateChecker updateChecker;

    juce::Image backgroundImage;
    PanelBackground panelBackground;
    juce::Image modulatorMarkerImage;
    juce::Image carrierMarkerImage;

    // Last, so that it stops watching the focus before any control goes.
    KeyboardFocusKeeper focusKeeper { *this, keyboardComponent };

    // The matrix knob of cell (column, row): column c carries operator c + 1's output,
    // row 0 is the audio output and row r >= 1 operator r; null for an empty cell.
    juce::Slider* matrixKnob (int column, int row);

private:
    void setUpMatrix();
    void setUpOperatorStrip();
    void setUpGlobalControls();
    void setUpPageControls();
    void setUpAdditions();
    juce::Point<int> openingWindowSize() const;

    void placeMatrixAndOperatorStrip();
    void placePageControls();
    void placePresetPanel();
    void paintRouting (juce::Graphics&);
    void paintTabHighlight (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvraAudioProcessorEditor)
};
