/*
 * Checks behaviour tied to the editor's life: delayed keyboard focus, key handling, the
 * process-wide default look and feel while editors come and go, and that opening and closing
 * editors leaves the processor's sound unchanged. Some tests put the editor in its own desktop
 * window and send real key events with xdotool, so they need a running X server. renderNote
 * captures one note from the processor so that output before and after many editors can be
 * compared sample for sample.
 */
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using EditorTest::OpenEditor;

namespace
{
// The editor in a window of its own on the X server, as the standalone shows it.
struct EditorOnScreen : OpenEditor
{
    EditorOnScreen()
    {
        // Focus can only be taken by a component on screen, which a bare OpenEditor is not.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }
};

std::vector<float> renderNote (KelvraAudioProcessor& processor)
{
    // The note-on is at sample 0 of the first block only, because the buffer is cleared after that
    // block. Eight blocks of channel 0 give 4096 samples to compare.
    processor.stateReplaced = true;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    std::vector<float> samples;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        samples.insert (samples.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    // An all-notes-off goes through one more, uncaptured block, so the note is released before the
    // function returns.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    buffer.clear();
    processor.processBlock (buffer, midi);
    return samples;
}
} // namespace

TEST (EditorFocus, KeyboardTakesTheFocus400MsAfterOpening)
{
    EditorOnScreen open;
    auto& keyboard = open.editor->keyboardComponent;
    EXPECT_EQ (open.editor->focusTarget, &keyboard);
    // The 400 ms focus timer runs first, so the keyboard has no focus right after opening.
    EXPECT_FALSE (keyboard.hasKeyboardFocus (false)) << "not at once";
    EXPECT_TRUE (open.editor->isTimerRunning (KelvraAudioProcessorEditor::focusTimer));
    EXPECT_EQ (open.editor->getTimerInterval (KelvraAudioProcessorEditor::focusTimer), 400);

    EXPECT_TRUE (UiTest::pumpUntil ([&] { return keyboard.hasKeyboardFocus (false); }, 3000));
    // The timer stops once focus is handed over, so it never repeats.
    EXPECT_FALSE (open.editor->isTimerRunning (KelvraAudioProcessorEditor::focusTimer)) << "once only";
    EXPECT_FALSE (open.editor->getWantsKeyboardFocus());
    EXPECT_FALSE (open.editor->modSliders[0].getWantsKeyboardFocus());
}

TEST (EditorFocus, AnEditorShownLateStillHandsTheFocusToTheKeyboard)
{
    // A host may put the editor on screen well after it was made.
    OpenEditor open;
    auto& keyboard = open.editor->keyboardComponent;
    // 600 ms is past the 400 ms interval; the timer keeps running because the editor is not yet on
    // screen.
    UiTest::runMessagesFor (600);
    EXPECT_FALSE (keyboard.hasKeyboardFocus (false));
    EXPECT_TRUE (open.editor->isTimerRunning (KelvraAudioProcessorEditor::focusTimer)) << "still waiting to be shown";

    open.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    open.editor->setVisible (true);
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return keyboard.hasKeyboardFocus (false); }, 3000));
    EXPECT_FALSE (open.editor->isTimerRunning (KelvraAudioProcessorEditor::focusTimer));
}

TEST (EditorFocus, EditorConsumesNoKeyPress)
{
    OpenEditor open;
    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0) })
    {
        // Both overloads return false, so no key press is consumed by the editor itself.
        EXPECT_FALSE (open.editor->keyPressed (key));
        EXPECT_FALSE (open.editor->keyPressed (key, &open.editor->keyboardComponent));
    }
}

TEST (EditorFocus, ComputerKeysPlayTheOnScreenKeyboard)
{
    // A real key event from the X server reaches the focused keyboard and sounds a note.
    EditorOnScreen open;
    // With base octave 5, key 'a' maps to note 12 * 5 = 60.
    constexpr int octave = 5;   // 'a' plays C5, note 60
    open.editor->keyboardComponent.setKeyPressBaseOctave (octave);
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return open.editor->keyboardComponent.hasKeyboardFocus (false); }, 3000));

    const auto window = (unsigned long) (juce::pointer_sized_int) open.editor->getWindowHandle();
    // The mask 0xffff covers all 16 MIDI channels.
    const auto sounding = [&] { return open.processor.keyboardState.isNoteOnForChannels (0xffff, 12 * octave); };
    const auto command = "xdotool keydown --window " + juce::String (window) + " a";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);
    const bool down = UiTest::pumpUntil (sounding, 10000);
    // The key-up is sent before the result is checked, so a failure does not leave the key held on
    // the X server.
    std::system (("xdotool keyup --window " + juce::String (window) + " a").toRawUTF8());
    EXPECT_TRUE (down);
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return ! sounding(); }, 10000)) << "released with the key";
}

TEST (EditorLooks, TheDefaultLookStaysWithAnOpenEditor)
{
    auto first = std::make_unique<OpenEditor>();
    auto second = std::make_unique<OpenEditor>();
    // The default look and feel follows the most recently opened editor that is still open.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->editor->customLookAndFeel) << "the newest";

    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->editor->customLookAndFeel) << "back to the one open";
    EXPECT_EQ (&first->editor->getLookAndFeel(), &first->editor->customLookAndFeel);

    auto third = std::make_unique<OpenEditor>();
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &third->editor->customLookAndFeel) << "the newest stays";
    third.reset();
    // When no editor is open, the default is no longer any editor's CustomLAF.
    EXPECT_EQ (dynamic_cast<CustomLAF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr) << "JUCE's own when none is open";
}

TEST (EditorLooks, TwoEditorsOfTwoProcessorsEachKeepTheirLook)
{
    OpenEditor a, b (2072, 1330);
    const auto pictureA = a.picture(), pictureB = b.picture();
    EXPECT_FLOAT_EQ (a.editor->customLookAndFeel.scale, 1036.0f / 1555.0f);
    EXPECT_FLOAT_EQ (b.editor->customLookAndFeel.scale, 2072.0f / 1555.0f);
    // Both show their own caption text in Lato, not a fallback font.
    EXPECT_EQ (a.editor->operatorCaption.getFont().getTypefacePtr()->getName(), "Lato");
    EXPECT_EQ (b.editor->operatorCaption.getFont().getTypefacePtr()->getName(), "Lato");
    // More than 1000 bright pixels shows that the first editor draws visible content.
    EXPECT_GT (UiTest::countWhere (pictureA, [] (juce::Colour c) { return c.getBrightness() > 0.7f; }), 1000);
}

TEST (EditorLifetime, FiftyEditorsOpenAndCloseAndTheSoundStaysTheSame)
{
    KelvraAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    const auto before = renderNote (processor);

    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<KelvraAudioProcessorEditor*> (editor.get()), nullptr);
        // Messages are run for 20 ms on every tenth pass and not at all otherwise, so editors are
        // destroyed both with and without pending messages.
        UiTest::runMessagesFor (i % 10 == 0 ? 20 : 0);
    }
    // Exact equality means opening and closing editors must not change the processor's output at
    // all.
    EXPECT_EQ (renderNote (processor), before);
    EXPECT_GT (*std::max_element (before.begin(), before.end()), 0.01f) << "a note sounds";
    processor.releaseResources();
}
