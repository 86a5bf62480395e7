#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor
{
// A combo box whose popup can be replaced: while onPopup is set, a click on the box
// calls it in place of the menu of items.
class CustomPopupComboBox : public juce::ComboBox
{
public:
    ~CustomPopupComboBox() override;

    void showPopup() override;

    std::function<void()> onPopup;
};
} // namespace quor
