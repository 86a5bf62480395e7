#include "ui/update/UpdateChecker.h"

#include "ui/Palette.h"

#include "ProductInfo.h"

namespace quor
{
namespace
{
juce::File initialSaveFile (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (productName + ".zip");
}
} // namespace

UpdateChecker::UpdateChecker (juce::String product, bool check, juce::String service)
    : checkOnCreation (check),
      productName (std::move (product)),
      serviceAddress (std::move (service)),
      saveChooser ("Choose a location to save the update", initialSaveFile (productName), "*.zip")
{
    auto* download = new juce::TextButton ("Download");
    auto* cancel = new juce::TextButton ("Cancel");
    auto* label = new juce::Label ("UpdateLabel", "A new version is available!");
    label->setJustificationType (juce::Justification::centred);

    download->setColour (juce::TextButton::buttonColourId, Palette::downloadButton);
    download->onClick = [this]
    {
        saveChooser.launchAsync (juce::FileBrowserComponent::saveMode,
                                 [this] (const juce::FileChooser& chooser) { downloadUpdate (chooser); });
    };
    cancel->onClick = [this] { setVisible (false); };

    setButtonRatio (0.475f);
    addButton (cancel);
    addButton (download);
    addComponent (label, { 0.0f, 0.0f, 1.0f, 1.0f });

    if (checkOnCreation && serviceAddress.isNotEmpty())
    {
        juce::WeakReference<juce::Component> self (this);
        requestThread = std::make_unique<WebRequestThread> (UpdateService::versionUrl (serviceAddress),
                                                            [self] (juce::String body, int status)
                                                            { onVersionReply (self, body, status); });
        requestThread->startThread();
    }
}

UpdateChecker::~UpdateChecker()
{
    requestThread.reset();
}

void UpdateChecker::resized()
{
    MessageBox::resized();
}

void UpdateChecker::setDownloadButtonColour (juce::Colour colour)
{
    if (auto* download = getButton (1))
        download->setColour (juce::TextButton::buttonColourId, colour);
}

bool UpdateChecker::isChecking() const
{
    return requestThread != nullptr && requestThread->isThreadRunning();
}

// On the request thread: only the posted call touches the box, and only while it exists.
void UpdateChecker::onVersionReply (juce::WeakReference<juce::Component> checker, const juce::String& body, int status)
{
    if (status != 200 || body == ProductInfo::version)
        return;

    juce::MessageManager::callAsync ([checker]
    {
        if (auto* box = checker.get())
            box->setVisible (true);
    });
}

void UpdateChecker::downloadUpdate (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    if (file.getFullPathName().isNotEmpty())
        downloadUpdateTo (file);
}

void UpdateChecker::downloadUpdateTo (const juce::File& file)
{
    if (! downloadToFile (UpdateService::downloadUrl (serviceAddress, productName), file))
        return;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Update Downloaded",
                                            "The update has finished downloading!");
    setVisible (false);
}

bool UpdateChecker::downloadToFile (const juce::URL& url, const juce::File& file)
{
    return quor::downloadToFile (url, file, downloadLimits);
}
} // namespace quor
