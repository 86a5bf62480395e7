// Where the keyboard focus goes after a person clicks the editor, as a desktop has it:
// the editor in a window as the standalone shows it, given the focus by the window
// system (a window manager on Linux's X server), real clicks through the window's peer,
// and real key presses sent to the window that has the system's input focus. After
// each click a note key of the computer keyboard must sound on the on-screen keyboard.
#include "tests/ui/editor/DesktopInput.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
using DesktopInput::Key;
using Editor = KelvraAudioProcessorEditor;
using UiTest::findAll;
using UiTest::findButton;

constexpr int keyOctave = 5;               // the note key plays C5
constexpr int keyNote = 12 * keyOctave;    // 60
constexpr int pianoKeyNote = 64;           // E4, clicked with the mouse

// The editor in a document window with an Options button in its title bar that opens
// a menu, as JUCE's standalone program shows it. Without its drop shadow: under Wine
// without a window manager each window closes only after a 2 s wait of Wine's, and the
// shadow is windows of its own.
struct StandaloneWindow : juce::DocumentWindow
{
    explicit StandaloneWindow (juce::Component& editor)
        : juce::DocumentWindow ("Kelvra", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (false);
        setDropShadowEnabled (false);
        setContentNonOwned (&editor, true);
        juce::Component::addAndMakeVisible (optionsButton);
        optionsButton.setTriggeredOnMouseDown (true);
        optionsButton.onClick = [this]
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Audio/MIDI Settings...");
            menu.addItem (2, "Reset to default state");
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
        };
        setTopLeftPosition (40, 40);
        addToDesktop();
        setVisible (true);
    }

    // What a desktop does for a window that opens: it comes to the front with the
    // system's focus. JUCE shows its windows on Windows without activating them, so
    // which window Wine activates without a window manager depends on when an earlier
    // test's window, still closing, lets go: it is asked again until it has the focus.
    bool takeSystemFocus()
    {
        const auto focused = [this] { return DesktopInput::hasSystemFocus (*this); };
        for (int attempt = 0; attempt < 5 && ! focused(); ++attempt)
        {
            toFront (true);
            DesktopInput::waitFor (*this, focused, 3000);
        }
        return focused();
    }

    void resized() override
    {
        juce::DocumentWindow::resized();
        optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
    }

    void closeButtonPressed() override {}

    juce::TextButton optionsButton { "Options" };
};

struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { notesOn.push_back (note); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    bool heard (int note) const { return std::find (notesOn.begin(), notesOn.end(), note) != notesOn.end(); }
    std::vector<int> notesOn;
};

juce::Component* modal() { return juce::Component::getCurrentlyModalComponent(); }

// Where the focus is, for a failure's message.
std::string whereTheFocusIs (juce::Component& window)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return std::string ("focus on ") + (focused == nullptr ? "nothing" : typeid (*focused).name())
         + (focused != nullptr && focused->getName().isNotEmpty() ? " \"" + focused->getName().toStdString() + "\"" : "")
         + ", the window " + (DesktopInput::hasSystemFocus (window) ? "has" : "lacks") + " the system's focus";
}

// Conditions that the tests poll ask for visibility, never isShowing(): for a window
// that asks the X server (whether it is minimised), and a poll of it thousands of times
// a second reads the server's events before JUCE's event loop sees them.

// The open popup menu's window (JUCE names it "menu").
juce::Component* openMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isVisible())
            return window;
    return nullptr;
}

class FocusOnADesktop : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (DesktopInput::startWindowManager());
       #if ! JUCE_WINDOWS
        // JUCE's own file dialog, whatever the desktop has installed (it looks once per process).
        static const bool ownChoosers = UiTest::useJuceFileChoosers (folder.getChildFile ("empty-path"));
        ASSERT_TRUE (ownChoosers);
       #endif
        UiTest::useLatoEverywhere();

        open = std::make_unique<EditorTest::OpenEditor>();
        editor().keyboardComponent.setKeyPressBaseOctave (keyOctave);
        window = std::make_unique<StandaloneWindow> (editor());
        processor().keyboardState.addListener (&notes);

        // The window system gives the new window the focus, the editor its keyboard, and
        // the editor's own hand-over 400 ms after opening is done (it would take the focus
        // from what opens before it).
        ASSERT_TRUE (UiTest::pumpUntil ([this] {
            return editor().keyboardComponent.hasKeyboardFocus (false) && ! editor().isTimerRunning (Editor::focusTimer);
        }, 10000));
        ASSERT_TRUE (window->takeSystemFocus());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int i = 0; modal() != nullptr && i < 10; ++i)
        {
            modal()->exitModalState (0);
            UiTest::runMessagesFor (50);
        }
        processor().keyboardState.removeListener (&notes);
        window.reset();
        open.reset();
        folder.deleteRecursively();
    }

    KelvraAudioProcessorEditor& editor() { return *open->editor; }
    KelvraAudioProcessor& processor() { return open->processor; }

    // A note key of the computer keyboard, held until the on-screen keyboard sounds its
    // note or the bound passes, then released.
    bool noteKeyPlays()
    {
        UiTest::deliverPendingMessages();
        notes.notesOn.clear();
        DesktopInput::keyDown (Key::noteC);
        const bool played = DesktopInput::waitFor (*window, [this] { return notes.heard (keyNote); }, 10000);
        DesktopInput::keyUp (Key::noteC);
        DesktopInput::waitFor (*window, [this] { return ! processor().keyboardState.isNoteOnForChannels (0xffff, keyNote); }, 10000);
        return played;
    }

    // Clicks what opens a popup menu and waits until the menu takes clicks (JUCE's menus
    // take none in their first 250 ms; a person takes longer too). JUCE closes its menus
    // when the window manager moves the window's frame, as openbox may do in the first
    // moments of a window: then the click is made again. The open menu, or null.
    juce::Component* openMenuBy (juce::Component& opener)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            DesktopInput::click (opener);
            if (! UiTest::pumpUntil ([] { return openMenu() != nullptr; }))
                return nullptr;
            juce::Component::SafePointer<juce::Component> menu (openMenu());
            const auto opened = juce::Time::getMillisecondCounter();
            UiTest::pumpUntil ([&] { return menu == nullptr || ! menu->isVisible() || juce::Time::getMillisecondCounter() > opened + 400; });
            if (menu != nullptr && menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    // Clicks the item of the menu, counted from the top, and waits until the menu closes.
    void chooseMenuItem (juce::Component& menu, int index)
    {
        std::vector<juce::Component*> items;
        for (auto* child : menu.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                items.push_back (child);
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_LT ((size_t) index, items.size());
        DesktopInput::click (*items[(size_t) index]);
        EXPECT_TRUE (UiTest::pumpUntil ([] { return openMenu() == nullptr; }));
    }

    void clickAndChoose (juce::Component& box, int index)
    {
        auto* menu = openMenuBy (box);
        ASSERT_NE (menu, nullptr);
        chooseMenuItem (*menu, index);
    }

    // Waits until the window that has just opened is in front with the system's focus,
    // as a person sees it before clicking into it.
    bool inFront (juce::Component& opened)
    {
        return DesktopInput::waitFor (*window, [&opened] { return opened.isOnDesktop() && DesktopInput::hasSystemFocus (opened); });
    }

    // Cancels the file dialog that is open, as a person does.
    void cancelFileDialog()
    {
        ASSERT_TRUE (UiTest::pumpUntil ([] { return modal() != nullptr; }));
       #if JUCE_WINDOWS
        // The system's own dialog: Escape, once it has the focus.
        ASSERT_TRUE (DesktopInput::waitFor (*window, [] { return DesktopInput::systemDialogIsActive(); }, 10000));
        DesktopInput::press (Key::escapeKey);
       #else
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (modal());
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (inFront (*dialog));
        auto* cancel = findButton (*dialog, "Cancel");
        ASSERT_NE (cancel, nullptr);
        DesktopInput::click (*cancel);
       #endif
        EXPECT_TRUE (DesktopInput::waitFor (*window, [] { return modal() == nullptr; }, 10000));
    }

    // Every parameter's value.
    std::vector<float> patch()
    {
        std::vector<float> values;
        for (auto* parameter : processor().getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // A point of the editor where no control lies.
    juce::Point<float> emptyPlaceOfTheEditor()
    {
        for (int y = 5; y < editor().getHeight(); y += 10)
            for (int x = 5; x < editor().getWidth(); x += 10)
                if (editor().getComponentAt (x, y) == &editor())
                    return { (float) x, (float) y };
        ADD_FAILURE() << "no empty place";
        return {};
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("focus", "") };
    std::unique_ptr<EditorTest::OpenEditor> open;
    std::unique_ptr<StandaloneWindow> window;
    NoteRecorder notes;
};

//==============================================================================
// One click on each kind of control, then a note key.
struct ControlClick
{
    const char* name;
    std::function<void (FocusOnADesktop&, KelvraAudioProcessorEditor&)> click;
};

void PrintTo (const ControlClick& row, std::ostream* os) { *os << row.name; }

class EditorFocusAfterAClick : public FocusOnADesktop, public ::testing::WithParamInterface<ControlClick>
{
};
} // namespace

TEST_P (EditorFocusAfterAClick, ANoteKeyPlaysNext)
{
    GetParam().click (*this, editor());
    EXPECT_TRUE (noteKeyPlays()) << whereTheFocusIs (*window);
}

namespace
{
void clickPianoKey (FocusOnADesktop&, Editor& editor)
{
    auto& keyboard = editor.keyboardComponent;
    const auto key = keyboard.getRectangleForKey (pianoKeyNote);
    DesktopInput::click (keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 4.0f));
}

// The value's text box of operator 1's ratio: opened by a click, a value typed and entered.
void editATextBox (FocusOnADesktop&, Editor& editor)
{
    auto& ratio = editor.operatorSliders[0][0];
    auto labels = UiTest::childrenOfType<juce::Label> (ratio);
    ASSERT_EQ (labels.size(), 1u);
    DesktopInput::click (*labels.front());
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return labels.front()->getCurrentTextEditor() != nullptr; }));
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return labels.front()->getCurrentTextEditor()->hasKeyboardFocus (false); }));
    DesktopInput::press (Key::digitTwo);
    DesktopInput::press (Key::returnKey);
    ASSERT_TRUE (DesktopInput::waitFor (editor, [&] { return labels.front()->getCurrentTextEditor() == nullptr; }));
    EXPECT_DOUBLE_EQ (ratio.getValue(), 2.0) << "the typed value is taken";
}

void showUpdateBox (Editor& editor)
{
    editor.updateChecker.setVisible (true);
    UiTest::deliverPendingMessages();
}

const ControlClick controlClicks[] {
    { "Knob", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.masterSlider); } },
    { "MatrixCell", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.modSliders[0]); } },
    { "EnvelopeView", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.adsrVisualizer); } },
    { "PianoKey", clickPianoKey },
    { "PreviousPreset", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.presetPanel.prevButton); } },
    { "NextPreset", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.presetPanel.nextButton); } },
    { "TabOfAnotherPage", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.operatorTabs[1]); } },
    { "TabOfThePageShown", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.operatorTabs[0]); } },
    { "TabOfTheFeedbackPage", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.operatorTabs[5]); } },
    { "Dice", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.randomiseButton); } },
    { "ShapeBox", [] (FocusOnADesktop& f, Editor& e) { f.clickAndChoose (e.shapeBoxes[0], 1); } },
    { "ModeBox", [] (FocusOnADesktop& f, Editor& e) { f.clickAndChoose (e.modeBox, 1); } },
    { "ChorusTypeBox", [] (FocusOnADesktop& f, Editor& e) { f.clickAndChoose (e.chorusTypeBox, 1); } },
    { "Logo", [] (FocusOnADesktop&, Editor& e) { DesktopInput::click (e.logoButton); } },
    { "UpdateDownload", [] (FocusOnADesktop& f, Editor& e)
      {
          showUpdateBox (e);
          DesktopInput::click (*e.updateChecker.getButton (1));
          f.cancelFileDialog();
          EXPECT_TRUE (e.updateChecker.isVisible()) << "a cancelled dialog keeps the box";
      } },
    { "UpdateCancel", [] (FocusOnADesktop&, Editor& e)
      {
          showUpdateBox (e);
          DesktopInput::click (*e.updateChecker.getButton (0));
          EXPECT_FALSE (e.updateChecker.isVisible());
      } },
    { "TextBoxAfterItsEdit", editATextBox },
};

template <typename Row>
std::string rowName (const ::testing::TestParamInfo<Row>& info) { return info.param.name; }
} // namespace

INSTANTIATE_TEST_SUITE_P (EveryKindOfControl, EditorFocusAfterAClick, ::testing::ValuesIn (controlClicks), rowName<ControlClick>);

//==============================================================================
// Something opened over the editor closes, then a note key.
namespace
{
struct Closing
{
    const char* name;
    std::function<void (FocusOnADesktop&, Editor&)> openAndClose;
};

void PrintTo (const Closing& row, std::ostream* os) { *os << row.name; }

class EditorFocusAfterAClosing : public FocusOnADesktop, public ::testing::WithParamInterface<Closing>
{
};

quor::CategoryBrowser* openCategoryBrowser (FocusOnADesktop& f, Editor& e)
{
    DesktopInput::click (e.presetPanel.presetCombo);
    // The combo box opens its popup after the click has ended.
    EXPECT_TRUE (UiTest::pumpUntil ([&f] { return findAll<quor::CategoryBrowser> (*f.window).size() == 1; }));
    auto browsers = findAll<quor::CategoryBrowser> (*f.window);
    if (browsers.empty())
        return nullptr;
    auto* browser = browsers.front();
    EXPECT_TRUE (UiTest::pumpUntil ([browser] { return browser->isVisible() && browser->hasKeyboardFocus (false); }));
    return browser;
}

void expectClosed (FocusOnADesktop& f, quor::CategoryBrowser* browser)
{
    EXPECT_TRUE (DesktopInput::waitFor (*f.window, [browser] { return ! browser->isVisible(); }));
}

const Closing closings[] {
    { "OptionsMenuOfTheWindow", [] (FocusOnADesktop& f, Editor&)
      {
          f.clickAndChoose (f.window->optionsButton, 1);
      } },
    { "ComboBoxPopupDismissedByEscape", [] (FocusOnADesktop& f, Editor& e)
      {
          ASSERT_NE (f.openMenuBy (e.shapeBoxes[2]), nullptr);
          DesktopInput::press (Key::escapeKey);
          EXPECT_TRUE (DesktopInput::waitFor (*f.window, [] { return openMenu() == nullptr; }));
      } },
    { "CategoryBrowserClosedByEscape", [] (FocusOnADesktop& f, Editor& e)
      {
          if (auto* browser = openCategoryBrowser (f, e))
          {
              DesktopInput::press (Key::escapeKey);
              expectClosed (f, browser);
          }
      } },
    { "CategoryBrowserClosedByAClickOutsideItsBox", [] (FocusOnADesktop& f, Editor& e)
      {
          if (auto* browser = openCategoryBrowser (f, e))
          {
              DesktopInput::click (*browser, juce::Point<float> (3.0f, (float) browser->getHeight() - 3.0f));
              expectClosed (f, browser);
          }
      } },
    { "CategoryBrowserClosedByChoosingAPreset", [] (FocusOnADesktop& f, Editor& e)
      {
          if (auto* browser = openCategoryBrowser (f, e))
          {
              auto* viewport = findAll<juce::Viewport> (*browser).front();
              auto grid = findAll<juce::TextButton> (*viewport->getViewedComponent());
              ASSERT_GT (grid.size(), 2u);
              DesktopInput::click (*grid[2]);
              expectClosed (f, browser);
              EXPECT_NE (f.processor().presetManager.getCurrentPreset(), "Initial_Preset");
          }
      } },
    { "AboutBubbleClosedByTheNextClick", [] (FocusOnADesktop& f, Editor& e)
      {
          DesktopInput::click (e.logoButton);
          ASSERT_TRUE (UiTest::pumpUntil ([&] { return e.aboutBubble.isVisible(); }));
          DesktopInput::click (e, f.emptyPlaceOfTheEditor());
          EXPECT_TRUE (UiTest::pumpUntil ([&] { return ! e.aboutBubble.isVisible(); }));
      } },
    { "MessageBoxClosedByItsButton", [] (FocusOnADesktop& f, Editor& e)
      {
          // The save dialog answers with a folder that does not exist: the panel says so.
          const auto unwritable = f.folder.getChildFile ("missing folder").getChildFile ("Pad");
          e.presetPanel.chooseFile = [unwritable] (const quor::PresetPanel::FileDialog&, std::function<void (const juce::File&)> done)
          {
              done (unwritable);
          };
          DesktopInput::click (e.presetPanel.saveButton);
          ASSERT_TRUE (UiTest::pumpUntil ([] { return dynamic_cast<juce::AlertWindow*> (modal()) != nullptr; }));
          auto* alert = modal();
          ASSERT_TRUE (f.inFront (*alert));
          auto* ok = findButton (*alert, "OK");
          ASSERT_NE (ok, nullptr);
          DesktopInput::click (*ok);
          EXPECT_TRUE (UiTest::pumpUntil ([] { return modal() == nullptr; }));
      } },
};
} // namespace

TEST_P (EditorFocusAfterAClosing, ANoteKeyPlaysNext)
{
    GetParam().openAndClose (*this, editor());
    EXPECT_TRUE (noteKeyPlays()) << whereTheFocusIs (*window);
}

INSTANTIATE_TEST_SUITE_P (WhatOpensOverTheEditor, EditorFocusAfterAClosing, ::testing::ValuesIn (closings), rowName<Closing>);

//==============================================================================
// Keys that a focused button or box would take.

TEST_F (FocusOnADesktop, ReturnAfterTheDiceDoesNotRandomiseAgain)
{
    DesktopInput::click (editor().randomiseButton);
    UiTest::deliverPendingMessages();
    const auto randomised = patch();

    DesktopInput::press (Key::returnKey);
    EXPECT_TRUE (noteKeyPlays()) << "the keys after Return reach the keyboard; " << whereTheFocusIs (*window);
    EXPECT_EQ (patch(), randomised);
}

TEST_F (FocusOnADesktop, AnArrowKeyAfterChoosingInABoxDoesNotChangeIt)
{
    const struct { const char* name; juce::ComboBox& box; } boxes[] {
        { "shape", editor().shapeBoxes[0] }, { "mode", editor().modeBox }, { "chorus type", editor().chorusTypeBox },
    };
    for (const auto& c : boxes)
    {
        SCOPED_TRACE (c.name);
        clickAndChoose (c.box, 0);
        ASSERT_EQ (c.box.getSelectedId(), 1);

        DesktopInput::press (Key::downKey);
        EXPECT_TRUE (noteKeyPlays()) << "the keys after the arrow reach the keyboard; " << whereTheFocusIs (*window);
        EXPECT_EQ (c.box.getSelectedId(), 1) << "the box keeps the choice";
    }
}
