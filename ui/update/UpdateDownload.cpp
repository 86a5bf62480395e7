#include "ui/update/UpdateDownload.h"

namespace quor
{
namespace
{
void report (const juce::String& message)
{
    juce::Logger::outputDebugString (message);
}

// Copies the whole reply; false when it was cut short or could not be written.
bool copyWhole (juce::WebInputStream& reply, juce::FileOutputStream& out)
{
    const auto announced = reply.getTotalLength();
    const auto written = out.writeFromInputStream (reply, -1);
    out.flush();

    if (out.getStatus().failed())
    {
        report ("Failed to write the output file.");
        return false;
    }
    if (reply.isError() || (announced >= 0 && written != announced))
    {
        report ("Download incomplete: " + juce::String (written) + " of "
                + (announced >= 0 ? juce::String (announced) : juce::String ("an unknown number of")) + " bytes.");
        return false;
    }
    return true;
}
} // namespace

bool downloadToFile (const juce::URL& url, const juce::File& target, int timeoutMs)
{
    juce::WebInputStream reply (url, true);
    reply.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (5);

    if (! reply.connect (nullptr) || reply.isError())
    {
        report ("Failed to open input stream.");
        return false;
    }
    if (const auto status = reply.getStatusCode(); status != 200)
    {
        report ("Download failed: the server answered " + juce::String (status) + ".");
        return false;
    }

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
        {
            report ("Failed to open output file.");
            return false;
        }
        if (! copyWhole (reply, out))
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        report ("Failed to open output file.");
        return false;
    }
    report ("Download completed successfully!");
    return true;
}
} // namespace quor
