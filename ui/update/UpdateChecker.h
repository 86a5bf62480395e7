#pragma once

#include "ui/controls/MessageBox.h"
#include "ui/update/UpdateDownload.h"
#include "ui/update/UpdateService.h"
#include "ui/update/WebRequestThread.h"

#include <memory>

namespace quor
{
// A small box telling the user that another version exists, with "Cancel" and
// "Download". Constructed hidden; when checkOnCreation, it asks the web service for
// the current version and shows itself when the reply (status 200) is anything but
// this program's version.
class UpdateChecker : public MessageBox
{
public:
    UpdateChecker (juce::String productName, bool checkOnCreation,
                   juce::String serviceAddress = UpdateService::defaultAddress());
    ~UpdateChecker() override;

    void resized() override;

    // Colours the second button, "Download".
    void setDownloadButtonColour (juce::Colour colour);

    // True while the version request runs.
    bool isChecking() const;

    // The save dialog's completion: downloads into its file, if one was chosen.
    void downloadUpdate (const juce::FileChooser& chooser);
    // Downloads into the file; on success tells the user and hides the box, on
    // failure the box stays.
    void downloadUpdateTo (const juce::File& file);
    bool downloadToFile (const juce::URL& url, const juce::File& file);

    DownloadLimits downloadLimits;

private:
    static void onVersionReply (juce::WeakReference<juce::Component> checker, const juce::String& body, int status);

    const bool checkOnCreation;
    const juce::String productName, serviceAddress;
    juce::FileChooser saveChooser;
    std::unique_ptr<WebRequestThread> requestThread;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
} // namespace quor
