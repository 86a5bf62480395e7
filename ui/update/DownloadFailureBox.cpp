/*
 * Shows a download failure's reason in a message box. The constructor makes the label component 0
 * and adds an OK button that hides the box; showOver fills the label, reparents the box if needed
 * and centres it, and parentSizeChanged centres it again.
 */
#include "ui/update/DownloadFailureBox.h"

namespace quor
{
DownloadFailureBox::DownloadFailureBox()
{
    auto* label = new juce::Label ("DownloadFailureLabel");
    label->setJustificationType (juce::Justification::centred);
    auto* ok = new juce::TextButton ("OK");
    ok->setWantsKeyboardFocus (false);
    ok->setMouseClickGrabsKeyboardFocus (false);
    ok->onClick = [this] { setVisible (false); };

    setButtonRatio (0.3f);
    addButton (ok);
    addComponent (label, { 0.0f, 0.0f, 1.0f, 1.0f });
}

void DownloadFailureBox::showOver (juce::Component& parent, juce::LookAndFeel& look, const juce::String& reason)
{
    // Component 0 is the label from the constructor; if the cast fails, the text is left
    // unchanged.
    if (auto* label = dynamic_cast<juce::Label*> (getComponent (0)))
        label->setText ("The update could not be downloaded: " + reason + ".", juce::dontSendNotification);
    setLookAndFeel (&look);
    if (getParentComponent() != &parent)
        parent.addChildComponent (this);
    centreInParent();
    setVisible (true);
    toFront (false);
}

juce::String DownloadFailureBox::getText() const
{
    const auto* label = dynamic_cast<const juce::Label*> (getComponent (0));
    return label != nullptr ? label->getText() : juce::String();
}

void DownloadFailureBox::parentSizeChanged()
{
    centreInParent();
}

void DownloadFailureBox::centreInParent()
{
    if (const auto* parent = getParentComponent())
    {
        const auto area = parent->getLocalBounds();
        // The box keeps its 300 by 110 size but shrinks to fit a smaller parent: in a 250 by 400
        // parent it is 250 by 110, centred.
        setBounds (area.withSizeKeepingCentre (juce::jmin (width, area.getWidth()), juce::jmin (height, area.getHeight())));
    }
}
} // namespace quor
