#include "ui/presets/CustomPopupComboBox.h"

namespace quor
{
CustomPopupComboBox::~CustomPopupComboBox()
{
    onPopup = nullptr;
}

void CustomPopupComboBox::showPopup()
{
    if (! onPopup)
    {
        juce::ComboBox::showPopup();
        return;
    }

    onPopup();

    // No menu was shown: clear the box's menu state, or it would ignore the next click.
    if (isPopupActive())
        hidePopup();
}
} // namespace quor
