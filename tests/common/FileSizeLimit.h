#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

// The file size limit of the process, lowered while this lives: a write past it stops
// there (EFBIG), as on a disk that is full or fills up part way.
class FileSizeLimit
{
public:
#if JUCE_WINDOWS
    explicit FileSizeLimit (juce::int64) {}
    bool holds (const juce::File&) const { return false; }
#else
    explicit FileSizeLimit (juce::int64 bytes)
    {
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        lowered = getrlimit (RLIMIT_FSIZE, &old) == 0;
        const rlimit limit { (rlim_t) bytes, old.rlim_max };
        lowered = lowered && setrlimit (RLIMIT_FSIZE, &limit) == 0;
        limitBytes = bytes;
    }

    ~FileSizeLimit()
    {
        if (lowered)
            setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, oldHandler);
    }

    // Whether a file in the folder takes no more than the limit.
    bool holds (const juce::File& folder) const
    {
        const auto probe = folder.getChildFile ("probe");
        const juce::MemoryBlock bytes ((size_t) limitBytes + 1, true);
        probe.appendData (bytes.getData(), bytes.getSize());
        const auto size = probe.getSize();
        probe.deleteFile();
        return lowered && size == limitBytes;
    }

private:
    rlimit old {};
    void (*oldHandler) (int) = SIG_DFL;
    bool lowered = false;
    juce::int64 limitBytes = 0;
#endif
};
