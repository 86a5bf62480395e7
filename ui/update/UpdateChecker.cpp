/*
 * Builds the update box and runs its two network jobs. At creation, an optional version request
 * runs on its own thread and shows the box when the server's answer differs from this build's
 * version. On "Download", a download to the chosen file is driven by a timer, which refreshes the
 * progress bar and label and finishes the download when it ends. Cancelled and finished downloads
 * wait in endingDownloads and are deleted only once their threads have stopped.
 */
#include "ui/update/UpdateChecker.h"

#include "ui/Palette.h"

#include "ProductInfo.h"

#include <algorithm>

namespace quor
{
namespace
{
juce::File initialSaveFile (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (productName + ".zip");
}

// Before any reply the text is "Connecting…"; after that, the received size, followed by "of" and
// the announced size when that is known (not negative), or by "received" when it is not.
juce::String describeProgress (bool replied, juce::int64 received, juce::int64 announced)
{
    if (! replied)
        return juce::String::fromUTF8 ("Connecting\xe2\x80\xa6");
    const auto got = juce::File::descriptionOfSizeInBytes (received);
    return announced >= 0 ? got + " of " + juce::File::descriptionOfSizeInBytes (announced) : got + " received";
}

// These indices follow the order of the addComponent and addButton calls in the constructor:
// Cancel is button 0 and Download is button 1.
constexpr int labelIndex = 0, progressBarIndex = 1, progressLabelIndex = 2;
constexpr int downloadIndex = 1;
} // namespace

UpdateChecker::UpdateChecker (juce::String product, bool check, juce::String service)
    : checkOnCreation (check),
      productName (std::move (product)),
      serviceAddress (std::move (service)),
      saveChooser ("Choose a location to save the update", initialSaveFile (productName), "*.zip")
{
    auto* downloadButton = new juce::TextButton ("Download");
    auto* cancel = new juce::TextButton ("Cancel");
    auto* label = new juce::Label ("UpdateLabel", "A new version is available!");
    label->setJustificationType (juce::Justification::centred);
    // The bar reads the member progress by reference, so showProgress only has to assign it.
    auto* progressBar = new juce::ProgressBar (progress);
    progressBar->setColour (juce::ProgressBar::backgroundColourId, Palette::updateButtonOff);
    progressBar->setTextToDisplay ({});
    // The bar's own text takes a colour between its two; this one is readable on both.
    auto* progressLabel = new juce::Label ("DownloadProgress");
    progressLabel->setJustificationType (juce::Justification::centred);
    progressLabel->setColour (juce::Label::textColourId, Palette::brightText);
    progressLabel->setInterceptsMouseClicks (false, false);

    downloadButton->setColour (juce::TextButton::buttonColourId, Palette::downloadButton);
    downloadButton->onClick = [this]
    {
        // The file is chosen asynchronously; saveChooser is a member, so it lives while its dialog
        // is open.
        saveChooser.launchAsync (juce::FileBrowserComponent::saveMode,
                                 [this] (const juce::FileChooser& chooser) { downloadUpdate (chooser); });
    };
    cancel->onClick = [this]
    {
        // During a download, Cancel stops it and keeps the box open; otherwise it hides the box.
        if (isDownloading())
            cancelDownload();
        else
            setVisible (false);
    };

    setButtonRatio (0.475f);
    addButton (cancel);
    addButton (downloadButton);
    // The label and the progress bar share the area, and showDownloading shows one or the other;
    // the progress label lies on the bar at the same bounds.
    addComponent (label, { 0.0f, 0.0f, 1.0f, 1.0f });
    addComponent (progressBar, { 0.0f, 0.1f, 1.0f, 0.8f });
    addComponent (progressLabel, { 0.0f, 0.1f, 1.0f, 0.8f });
    progressBar->setVisible (false);
    progressLabel->setVisible (false);

    if (checkOnCreation && serviceAddress.isNotEmpty())
    {
        // The reply arrives on the request thread, so the callback holds only a weak reference,
        // not this.
        juce::WeakReference<juce::Component> self (this);
        requestThread = std::make_unique<WebRequestThread> (UpdateService::versionUrl (serviceAddress),
                                                            [self] (juce::String body, int status)
                                                            { onVersionReply (self, body, status); });
        requestThread->startThread();
    }
}

UpdateChecker::~UpdateChecker()
{
    stopTimer();
    // Every thread is told to end first, so that they end side by side.
    if (download != nullptr)
        download->cancel();
    requestThread.reset();
    download.reset();
    endingDownloads.clear();
}

void UpdateChecker::resized()
{
    MessageBox::resized();
}

void UpdateChecker::setDownloadButtonColour (juce::Colour colour)
{
    if (auto* downloadButton = getButton (downloadIndex))
        downloadButton->setColour (juce::TextButton::buttonColourId, colour);
}

bool UpdateChecker::isChecking() const
{
    return requestThread != nullptr && requestThread->isThreadRunning();
}

// On the request thread: only the posted call touches the box, and only while it exists.
void UpdateChecker::onVersionReply (juce::WeakReference<juce::Component> checker, const juce::String& body, int status)
{
    // A failed request (any status but 200), or a body equal to this build's version, leaves the
    // box hidden; any other body counts as a new version.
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
    // Only one download runs at a time: a running one is cancelled and moved to endingDownloads
    // first.
    if (isDownloading())
        cancelDownload();

    failureBox.setVisible (false);
    download = std::make_unique<UpdateDownload> (UpdateService::downloadUrl (serviceAddress, productName), file, downloadLimits);
    download->start();
    showDownloading (true);
    showProgress();
    // The timer both updates the progress and deletes downloads whose threads have stopped.
    startTimer (progressIntervalMs);
}

void UpdateChecker::cancelDownload()
{
    if (! isDownloading())
        return;

    // Its thread may still wait inside a call that the cancel cannot end (Wine's
    // WinINet): it is deleted once it has stopped, so nothing here waits for it.
    download->cancel();
    endingDownloads.push_back (std::move (download));
    showDownloading (false);
}

void UpdateChecker::timerCallback()
{
    // Downloads whose threads have stopped are deleted here, on the message thread.
    endingDownloads.erase (std::remove_if (endingDownloads.begin(), endingDownloads.end(),
                                           [] (const auto& ending) { return ending->hasStopped(); }),
                           endingDownloads.end());
    if (download != nullptr)
    {
        showProgress();
        if (download->hasEnded())
            finishDownload();
    }
    // The timer keeps running until no download is current and every ending one has been deleted.
    if (download == nullptr && endingDownloads.empty())
        stopTimer();
}

void UpdateChecker::showDownloading (bool downloading)
{
    auto* progressBar = getComponent (progressBarIndex);
    if (auto* downloadButton = getButton (downloadIndex))
    {
        // The bar fills in the download button's current colour, so a colour set through
        // setDownloadButtonColour carries over.
        progressBar->setColour (juce::ProgressBar::foregroundColourId,
                                downloadButton->findColour (juce::TextButton::buttonColourId));
        downloadButton->setEnabled (! downloading);
    }
    getComponent (labelIndex)->setVisible (! downloading);
    progressBar->setVisible (downloading);
    getComponent (progressLabelIndex)->setVisible (downloading);
}

void UpdateChecker::showProgress()
{
    const auto received = download->getBytesReceived(), announced = download->getBytesAnnounced();
    // An unknown or zero size gives -1, which a ProgressBar draws as a moving bar. For example, 3
    // MB of 12 MB gives 0.25, and more bytes than announced is capped at 1.
    progress = announced > 0 ? juce::jlimit (0.0, 1.0, (double) received / (double) announced) : -1.0;
    progressText = describeProgress (download->hasReply(), received, announced);
    if (auto* progressLabel = dynamic_cast<juce::Label*> (getComponent (progressLabelIndex)))
        progressLabel->setText (progressText, juce::dontSendNotification);
}

void UpdateChecker::finishDownload()
{
    // Its thread may still be closing the connection: it is deleted once it has stopped.
    auto& finished = *endingDownloads.emplace_back (std::move (download));
    showDownloading (false);

    // On success the box hides. On failure the reason is shown over the parent and the box stays,
    // with Download enabled again by showDownloading.
    if (finished.getResult() == DownloadResult::succeeded)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Update Downloaded",
                                                "The update has finished downloading!");
        setVisible (false);
    }
    else if (auto* parent = getParentComponent())
    {
        failureBox.showOver (*parent, getLookAndFeel(), finished.getFailureReason());
    }
}
} // namespace quor
