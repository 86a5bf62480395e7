#pragma once

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#elif JUCE_LINUX
 #include <fcntl.h>
 #include <linux/fs.h>
 #include <sys/ioctl.h>
 #include <unistd.h>
#endif

// A file or folder that the process may not change while this lives: without write
// permission (the read-only attribute on Windows), and where the process could write
// regardless (as root on Linux) immutable as well, where the file system allows it.
class WriteProtection
{
public:
    explicit WriteProtection (const juce::File& p) : path (p)
    {
        path.setReadOnly (true);
        if (! holds())
            immutable = setImmutable (true);
    }

    ~WriteProtection()
    {
        if (immutable)
            setImmutable (false);
        path.setReadOnly (false);
    }

    // Whether the process is kept from writing: a file does not open for writing (on
    // Windows: carries the read-only attribute), a folder takes no new file.
    bool holds() const
    {
        if (! path.isDirectory())
        {
#if JUCE_WINDOWS
            // Windows keeps every user from writing a file with the attribute; Wine run
            // as root opens it for writing all the same.
            const auto attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
            return ! juce::FileOutputStream (path).openedOk();
#endif
        }

        const auto probe = path.getChildFile ("probe");
        const auto created = probe.create().wasOk();
        probe.deleteFile();
        return ! created;
    }

private:
    bool setImmutable ([[maybe_unused]] bool on) const
    {
#if JUCE_LINUX
        const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | (path.isDirectory() ? O_DIRECTORY : 0));
        if (fd < 0)
            return false;
        int flags = 0;
        auto ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return ok;
#else
        return false;
#endif
    }

    juce::File path;
    bool immutable = false;

    JUCE_DECLARE_NON_COPYABLE (WriteProtection)
};
