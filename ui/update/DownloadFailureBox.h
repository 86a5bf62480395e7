#pragma once

#include "ui/controls/MessageBox.h"

namespace quor
{
// The alert that tells why a download of the update failed, over the component that
// holds the update box, centred in it; its "OK" button closes it.
class DownloadFailureBox : public MessageBox
{
public:
    DownloadFailureBox();

    // Shows the reason ("the server answered with status 404") over the component,
    // in the look given.
    void showOver (juce::Component& parent, juce::LookAndFeel& look, const juce::String& reason);

    // The text shown, once shown.
    juce::String getText() const;

    void parentSizeChanged() override;

    static constexpr int width = 300, height = 110;

private:
    void centreInParent();

    JUCE_DECLARE_NON_COPYABLE (DownloadFailureBox)
};
} // namespace quor
