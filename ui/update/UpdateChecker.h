#pragma once

#include "ui/controls/MessageBox.h"
#include "ui/update/DownloadFailureBox.h"
#include "ui/update/UpdateDownload.h"
#include "ui/update/UpdateService.h"
#include "ui/update/WebRequestThread.h"

#include <memory>
#include <vector>

namespace quor
{
// A small box telling the user that another version exists, with "Cancel" and
// "Download". Constructed hidden; when checkOnCreation, it asks the web service for
// the current version and shows itself when the reply (status 200) is anything but
// this program's version. A download runs in the background: the box shows its
// progress, "Cancel" ends it, and a failure is told in an alert over the box's parent.
class UpdateChecker : public MessageBox,
                      private juce::Timer
{
public:
    UpdateChecker (juce::String productName, bool checkOnCreation,
                   juce::String serviceAddress = UpdateService::defaultAddress());
    // Ends the request and any download, waiting for each thread at most 4 s.
    ~UpdateChecker() override;

    void resized() override;

    // Colours the second button, "Download".
    void setDownloadButtonColour (juce::Colour colour);

    // True while the version request runs.
    bool isChecking() const;

    // The save dialog's completion: downloads into its file, if one was chosen.
    void downloadUpdate (const juce::FileChooser& chooser);
    // Starts downloading into the file and returns. On success the user is told and
    // the box hides; on failure an alert says why and the box stays.
    void downloadUpdateTo (const juce::File& file);
    // What "Cancel" does during a download: ends it at once, leaving the file as it
    // was; the box offers the download again.
    void cancelDownload();
    bool isDownloading() const { return download != nullptr; }

    // What the progress bar shows: "Connecting…" until the reply comes, then "1.2 MB of
    // 18.7 MB", or "1.2 MB received" when it announces no length; the share done, or -1
    // when it is not known.
    const juce::String& getProgressText() const { return progressText; }
    double getProgress() const { return progress; }

    DownloadFailureBox& getFailureBox() { return failureBox; }

    DownloadLimits downloadLimits;

    static constexpr int progressIntervalMs = 50;

private:
    static void onVersionReply (juce::WeakReference<juce::Component> checker, const juce::String& body, int status);

    void timerCallback() override;
    void showDownloading (bool downloading);
    void showProgress();
    void finishDownload();

    const bool checkOnCreation;
    const juce::String productName, serviceAddress;
    juce::FileChooser saveChooser;
    std::unique_ptr<WebRequestThread> requestThread;
    std::unique_ptr<UpdateDownload> download;
    // Cancelled downloads whose threads have not ended yet.
    std::vector<std::unique_ptr<UpdateDownload>> endingDownloads;
    double progress = 0.0;
    juce::String progressText;
    DownloadFailureBox failureBox;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
} // namespace quor
