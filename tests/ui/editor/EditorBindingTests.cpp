// Every parameter's control, found as a person finds it: on its operator page, at its
// place on the design canvas. A value the host sets shows on it, and dragging it with
// the mouse changes that parameter and no other.

#include "tests/ui/editor/DesignCanvas.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using EditorTest::OpenEditor;

namespace
{
// A parameter's range: start, end, interval, skew and whether the skew is symmetric
// about the centre; or, for a choice, its number of items.
struct Range
{
    // With these defaults the range is a plain 0 to 1, with no interval, no skew and no choices.
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    bool symmetric = false;
    int choices = 0;

    // The plain value of a normalised position, on the interval's grid.
    double plain (float position) const
    {
        // The range is built again on each call, and snapToLegalValue rounds to the interval. For
        // example, seconds at 0.37: 0.001 + 4.999 × 0.37² ≈ 0.6854, which snaps to 0.685.
        const juce::NormalisableRange<float> range (start, end, interval, skew, symmetric);
        return (double) range.snapToLegalValue (range.convertFrom0to1 (position));
    }
};

const Range ratio { 0.5f, 32.0f, 0.01f, 0.5f, false, 0 };
// A symmetric skew bends each half around the centre. Position 0.75 is 0.5 of the upper half, and
// 0.5 raised to the power 1 / skew is 0.1, which gives +10 cents.
const Range cents { -100.0f, 100.0f, 0.1f, std::log (0.5f) / std::log (0.1f), true, 0 };
const Range decibels { -60.0f, 0.0f, 0.1f, 1.0f, false, 0 };
const Range fraction { 0.0f, 1.0f, 0.01f, 1.0f, false, 0 };
const Range seconds { 0.001f, 5.0f, 0.001f, 0.5f, false, 0 };
// With this skew, position 0.5 gives a proportion of 0.25, so the glide is 0.5 s.
const Range glideTime { 0.0f, 2.0f, 0.0f, std::log (0.5f) / std::log (0.25f), false, 0 };
const Range reverbTime { 0.1f, 10.0f, 0.01f, 0.5f, false, 0 };
// A skew of 2 takes the square root: position 0.37 gives √0.37 ≈ 0.608, so −60 + 66 × 0.608 ≈
// −19.85, which snaps to −19.9.
const Range masterLevel { -60.0f, 6.0f, 0.1f, 2.0f, false, 0 };
// A choice has an interval of 1 over the item indices; the last field holds the number of items,
// for example five shapes, 0 to 4.
const Range shapes { 0.0f, 4.0f, 1.0f, 1.0f, false, 5 }, modes { 0.0f, 1.0f, 1.0f, 1.0f, false, 2 },
    chorusTypes { 0.0f, 2.0f, 1.0f, 1.0f, false, 3 };

// One row per parameter: its ID, the page that shows it, its rectangle on the design canvas, and
// the range used to predict the value it shows.
struct Binding
{
    const char* id;
    int page; // the operator tab that shows the control, 0 for every page
    DesignCanvas::Rect place;
    Range range;
};

// All 83 parameters in the host's order.
std::vector<Binding> everyBinding()
{
    using DesignCanvas::cell, DesignCanvas::page, DesignCanvas::shapeBox;
    // Operator 6 has no velocity row. Its page instead shows op_6_feedback, at the slot where the
    // other pages show velocity. That row stands last because the host's order puts it last.
    return {
        { "op_1_ratio", 1, page[0], ratio }, { "op_1_fine", 1, page[1], cents }, { "op_1_gain", 1, page[2], decibels },
        { "op_1_vel", 1, page[3], fraction }, { "op_1_level", 0, cell (0, 0), fraction }, { "op_1_attack", 1, page[4], seconds },
        { "op_1_decay", 1, page[5], seconds }, { "op_1_sustain", 1, page[6], fraction }, { "op_1_release", 1, page[7], seconds },
        { "op_1_shape", 0, shapeBox (1), shapes },

        { "op_2_ratio", 2, page[0], ratio }, { "op_2_fine", 2, page[1], cents }, { "op_2_gain", 2, page[2], decibels },
        { "op_2_vel", 2, page[3], fraction }, { "op_2_level", 0, cell (1, 0), fraction }, { "op_2_attack", 2, page[4], seconds },
        { "op_2_decay", 2, page[5], seconds }, { "op_2_sustain", 2, page[6], fraction }, { "op_2_release", 2, page[7], seconds },
        { "op_2_shape", 0, shapeBox (2), shapes },

        { "op_3_ratio", 3, page[0], ratio }, { "op_3_fine", 3, page[1], cents }, { "op_3_gain", 3, page[2], decibels },
        { "op_3_vel", 3, page[3], fraction }, { "op_3_level", 0, cell (2, 0), fraction }, { "op_3_attack", 3, page[4], seconds },
        { "op_3_decay", 3, page[5], seconds }, { "op_3_sustain", 3, page[6], fraction }, { "op_3_release", 3, page[7], seconds },
        { "op_3_shape", 0, shapeBox (3), shapes },

        { "op_4_ratio", 4, page[0], ratio }, { "op_4_fine", 4, page[1], cents }, { "op_4_gain", 4, page[2], decibels },
        { "op_4_vel", 4, page[3], fraction }, { "op_4_level", 0, cell (3, 0), fraction }, { "op_4_attack", 4, page[4], seconds },
        { "op_4_decay", 4, page[5], seconds }, { "op_4_sustain", 4, page[6], fraction }, { "op_4_release", 4, page[7], seconds },
        { "op_4_shape", 0, shapeBox (4), shapes },

        { "op_5_ratio", 5, page[0], ratio }, { "op_5_fine", 5, page[1], cents }, { "op_5_gain", 5, page[2], decibels },
        { "op_5_vel", 5, page[3], fraction }, { "op_5_level", 0, cell (4, 0), fraction }, { "op_5_attack", 5, page[4], seconds },
        { "op_5_decay", 5, page[5], seconds }, { "op_5_sustain", 5, page[6], fraction }, { "op_5_release", 5, page[7], seconds },
        { "op_5_shape", 0, shapeBox (5), shapes },

        { "op_6_ratio", 6, page[0], ratio }, { "op_6_fine", 6, page[1], cents }, { "op_6_gain", 6, page[2], decibels },
        { "op_6_level", 0, cell (5, 0), fraction }, { "op_6_attack", 6, page[4], seconds }, { "op_6_decay", 6, page[5], seconds },
        { "op_6_sustain", 6, page[6], fraction }, { "op_6_release", 6, page[7], seconds }, { "op_6_shape", 0, shapeBox (6), shapes },

        // Operator i modulating operator j: column i - 1, row j.
        { "mod_2_1", 0, cell (1, 1), fraction }, { "mod_3_1", 0, cell (2, 1), fraction }, { "mod_3_2", 0, cell (2, 2), fraction },
        { "mod_4_1", 0, cell (3, 1), fraction }, { "mod_4_2", 0, cell (3, 2), fraction }, { "mod_4_3", 0, cell (3, 3), fraction },
        { "mod_5_1", 0, cell (4, 1), fraction }, { "mod_5_2", 0, cell (4, 2), fraction }, { "mod_5_3", 0, cell (4, 3), fraction },
        { "mod_5_4", 0, cell (4, 4), fraction }, { "mod_6_1", 0, cell (5, 1), fraction }, { "mod_6_2", 0, cell (5, 2), fraction },
        { "mod_6_3", 0, cell (5, 3), fraction }, { "mod_6_4", 0, cell (5, 4), fraction }, { "mod_6_5", 0, cell (5, 5), fraction },

        { "mode", 0, DesignCanvas::mode, modes }, { "glide", 0, DesignCanvas::glide, glideTime },
        { "drift", 0, DesignCanvas::drift, fraction }, { "chorus_type", 0, DesignCanvas::chorusType, chorusTypes },
        { "chorus_mix", 0, DesignCanvas::chorusMix, fraction }, { "reverb_mix", 0, DesignCanvas::reverbMix, fraction },
        { "reverb_size", 0, DesignCanvas::reverbSize, reverbTime }, { "master_out", 0, DesignCanvas::master, masterLevel },
        { "op_6_feedback", 6, page[3], fraction },
    };
}

// The editor in a window of its own, with a mouse that works it through the window,
// so each press lands on whatever the window shows at that point.
struct EditorOnScreen : OpenEditor
{
    // Putting the editor on the desktop gives it a peer, so mouse events go through the window
    // just as a real pointer's do.
    EditorOnScreen()
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    // Each event's time is moved on by afterMs, so the times always increase. Holding the
    // left-button modifier makes a press or a drag; empty modifiers make a release.
    void send (juce::Point<float> at, juce::ModifierKeys buttons, int afterMs)
    {
        time += afterMs;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, time);
    }

    // A second apart, so that no two presses make a double click.
    void click (juce::Point<float> at)
    {
        send (at, juce::ModifierKeys::leftButtonModifier, 1000);
        send (at, {}, 20);
    }

    // A press, then four moves each a quarter of the way up (for 40 px: 10, 20, 30 and 40 px above
    // the start), then the release at the top, each 20 ms apart.
    void dragUp (juce::Point<float> from, float pixels)
    {
        send (from, juce::ModifierKeys::leftButtonModifier, 1000);
        for (int step = 1; step <= 4; ++step)
            send (from.translated (0.0f, -pixels * (float) step / 4.0f), juce::ModifierKeys::leftButtonModifier, 20);
        send (from.translated (0.0f, -pixels), {}, 20);
    }

    // The slider or combo box that a press at the middle of this place lands on.
    juce::Component* controlAt (DesignCanvas::Rect place)
    {
        // The walk starts at the deepest component under the middle of the place and climbs
        // towards the editor. A press on a control's child, such as its text box, therefore still
        // finds the control. The walk ends at the editor, giving null if no slider or combo box
        // lies there.
        const auto middle = DesignCanvas::inWindow (place, editor->getWidth(), editor->getHeight()).getCentre();
        for (auto* c = editor->getComponentAt (middle); c != nullptr && c != editor.get(); c = c->getParentComponent())
            if (dynamic_cast<juce::Slider*> (c) != nullptr || dynamic_cast<juce::ComboBox*> (c) != nullptr)
                return c;
        return nullptr;
    }

    juce::Point<float> middleOf (DesignCanvas::Rect place) const
    {
        return DesignCanvas::inWindow (place, editor->getWidth(), editor->getHeight()).toFloat().getCentre();
    }

    // Normalised values keyed by parameter ID. A parameter without an ID is left out.
    std::map<juce::String, float> everyValue()
    {
        std::map<juce::String, float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                values[withId->getParameterID()] = parameter->getValue();
        return values;
    }

    // Starts at the current time, so the first press is stamped one second later.
    juce::int64 time = juce::Time::currentTimeMillis();
};

// What a control shows: a slider's value, a combo box's item as its choice index.
double shown (juce::Component& control)
{
    // Item IDs start at 1 for choice 0, so subtracting 1 gives the index. Anything that is not a
    // box must be a slider; otherwise the reference cast throws std::bad_cast.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        return box->getSelectedId() - 1;
    return dynamic_cast<juce::Slider&> (control).getValue();
}

// Every ID in after must also be in before, or at() throws. Both maps come from the same parameter
// list.
std::set<juce::String> changedBetween (const std::map<juce::String, float>& before, const std::map<juce::String, float>& after)
{
    std::set<juce::String> changed;
    for (const auto& [id, value] : after)
        if (before.at (id) != value)
            changed.insert (id);
    return changed;
}

// A std::set iterates in sorted order, so two sets with the same IDs give the same string, and a
// failure prints both lists.
std::string listed (const std::set<juce::String>& ids)
{
    juce::StringArray names;
    for (const auto& id : ids)
        names.add (id);
    return names.joinIntoString (" ").toStdString();
}
} // namespace

TEST (EditorBindings, TheTableHoldsEveryParameterTheHostSeesOnce)
{
    // The bare processor is enough here; no editor is opened.
    KelvraAudioProcessor processor;
    std::set<juce::String> hostIds, tableIds;
    for (auto* parameter : processor.getParameters())
        hostIds.insert (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).getParameterID());
    const auto table = everyBinding();
    for (const auto& row : table)
        tableIds.insert (row.id);
    EXPECT_EQ (table.size(), 83u);
    // Equal sizes mean the table holds no ID twice.
    EXPECT_EQ (tableIds.size(), table.size());
    EXPECT_EQ (listed (tableIds), listed (hostIds));
}

TEST (EditorBindings, EveryControlOnItsPageAndPlaceShowsAndMovesItsOwnParameter)
{
    EditorOnScreen open;
    auto& e = *open.editor;
    const auto W = e.getWidth(), H = e.getHeight();
    open.setParameter ("mode", 1.0f); // monophonic, so that the glide knob takes the mouse
    ASSERT_NE (open.controlAt (DesignCanvas::glide), nullptr);
    // The mode change reaches the glide knob through messages, so they run until it is enabled.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return open.controlAt (DesignCanvas::glide)->isEnabled(); }));

    for (const auto& row : everyBinding())
    {
        SCOPED_TRACE (row.id);
        // Page 0 means the control shows on every page, so no tab is clicked.
        if (row.page != 0)
        {
            // The tab is found by its place and its label.
            auto* tab = dynamic_cast<juce::Button*> (e.getComponentAt (open.middleOf (DesignCanvas::tab (row.page)).toInt()));
            ASSERT_NE (tab, nullptr);
            ASSERT_EQ (tab->getButtonText(), juce::String (row.page));
            open.click (open.middleOf (DesignCanvas::tab (row.page)));
            // The click through the peer must turn the tab on; otherwise the page's controls are
            // not shown.
            ASSERT_TRUE (tab->getToggleState());
        }

        auto* control = open.controlAt (row.place);
        ASSERT_NE (control, nullptr) << "nothing to work at this place";
        // The control must fill the canvas place exactly, not just cover its middle.
        EXPECT_EQ (e.getLocalArea (control, control->getLocalBounds()), DesignCanvas::inWindow (row.place, W, H));

        // The host sets a value; the control shows it.
        auto& parameter = *open.processor.valueTreeState.getParameter (row.id);
        const auto choice = row.range.choices > 0;
        // For a choice, the position picks the item after the one shown, wrapping round. With five
        // shapes showing 0, (0 + 1) % 5 = 1 gives position 1 / 4 = 0.25, and 0.25 × 4 rounds back
        // to 1; showing 4 wraps to position 0. Every other range uses 0.37.
        const auto position = choice ? (float) (((int) shown (*control) + 1) % row.range.choices) / (float) (row.range.choices - 1)
                                     : 0.37f;
        const auto expected = choice ? (double) std::round (position * (float) (row.range.choices - 1)) : row.range.plain (position);
        // The tolerance is a ten-thousandth of the span, for example 4.999e-4 for seconds, and
        // zero for choices.
        const auto tolerance = choice ? 0.0 : 1.0e-4 * (double) (row.range.end - row.range.start);
        // If the control already showed the expected value, the check below would pass even
        // without an update.
        ASSERT_GT (std::abs (shown (*control) - expected), tolerance) << "the value must move the control";
        parameter.setValueNotifyingHost (position);
        // The host's value reaches the control through messages, so they run until it shows the
        // value or the wait ends.
        EXPECT_TRUE (UiTest::pumpUntil ([&] { return std::abs (shown (*control) - expected) <= tolerance; }))
            << "shows " << shown (*control) << ", the host set " << expected;

        // The person moves the control; that parameter changes, no other.
        const auto before = open.everyValue();
        // A box is moved by choosing its next item directly: ID 5 of 5 gives 5 % 5 + 1 = 1. A
        // slider is dragged 40 px up from its middle.
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
            box->setSelectedId ((box->getSelectedId() % row.range.choices) + 1, juce::sendNotificationSync);
        else
            open.dragUp (open.middleOf (row.place), 40.0f);
        const auto after = open.everyValue();
        // The changed set must be exactly this one ID: a control bound to a wrong or second
        // parameter fails here.
        EXPECT_EQ (listed (changedBetween (before, after)), std::string (row.id));
        if (! choice)
        {
            // Only sliders are dragged, so only they are checked for direction.
            EXPECT_GT (after.at (row.id), before.at (row.id)) << "dragging up raises the value";
        }
    }
}
