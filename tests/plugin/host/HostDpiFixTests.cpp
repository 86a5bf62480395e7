// What the plug-in does to the process's DPI awareness when its editors open, seen
// from a Windows host. The plug-in fixes it once per process, so each case runs in a
// process of its own (see CMakeLists.txt), from a copy of this program in a folder
// named after the host the fix is for ("Audacity") or in another. The plug-in looks
// user32's functions up by name when its first editor opens, so the host redirects
// SetProcessDpiAwarenessContext to a recorder that changes nothing before that.
#include "tests/plugin/host/Vst3HostFixture.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<DPI_AWARENESS_CONTEXT> processContextsSet;

BOOL WINAPI recordProcessContext (DPI_AWARENESS_CONTEXT context)
{
    processContextsSet.push_back (context);
    return TRUE;
}

template <typename Function>
Function user32Function (const char* name)
{
    return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (LoadLibraryW (L"user32.dll"), name)));
}

// Overwrites the start of a function with an absolute jump to another.
bool redirect (void* function, void* replacement)
{
    unsigned char jump[14] = { 0xFF, 0x25, 0, 0, 0, 0 }; // jmp [rip + 0], then the address
    std::memcpy (jump + 6, &replacement, sizeof (replacement));
    DWORD previous = 0;
    if (function == nullptr || ! VirtualProtect (function, sizeof (jump), PAGE_EXECUTE_READWRITE, &previous))
        return false;
    std::memcpy (function, jump, sizeof (jump));
    VirtualProtect (function, sizeof (jump), previous, &previous);
    FlushInstructionCache (GetCurrentProcess(), function, sizeof (jump));
    return true;
}

class HostDpiFix : public Vst3Host
{
protected:
    void SetUp() override
    {
        Vst3Host::SetUp();
        ASSERT_NE (setThreadContext, nullptr) << "user32 lacks SetThreadDpiAwarenessContext";
        ASSERT_TRUE (redirect (user32Function<void*> ("SetProcessDpiAwarenessContext"), reinterpret_cast<void*> (&recordProcessContext)));
        processContextsSet.clear();
    }

    // The process DPI awareness contexts set while an editor opened on a thread of this awareness.
    std::vector<DPI_AWARENESS_CONTEXT> contextsSetByAnEditorOn (DPI_AWARENESS_CONTEXT threadAwareness)
    {
        const auto before = processContextsSet.size();
        setThreadContext (threadAwareness);
        auto instance = createInstance();
        EXPECT_NE (instance, nullptr);
        if (instance != nullptr)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            EXPECT_NE (editor, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
        return { processContextsSet.begin() + static_cast<std::ptrdiff_t> (before), processContextsSet.end() };
    }

    static bool hostIsAudacity()
    {
        return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName().containsIgnoreCase ("audacity");
    }

    using SetThreadContext = DPI_AWARENESS_CONTEXT (WINAPI*) (DPI_AWARENESS_CONTEXT);
    const SetThreadContext setThreadContext = user32Function<SetThreadContext> ("SetThreadDpiAwarenessContext");
};

// In Audacity the first editor on a DPI-unaware thread makes the process DPI-unaware;
// in any other host nothing changes. No later editor changes anything.
TEST_F (HostDpiFix, FirstEditorOnAnUnawareThread)
{
    const auto first = contextsSetByAnEditorOn (DPI_AWARENESS_CONTEXT_UNAWARE);
    if (hostIsAudacity())
    {
        ASSERT_EQ (first.size(), 1u);
        EXPECT_EQ (first[0], DPI_AWARENESS_CONTEXT_UNAWARE);
    }
    else
    {
        EXPECT_TRUE (first.empty());
    }
    EXPECT_TRUE (contextsSetByAnEditorOn (DPI_AWARENESS_CONTEXT_UNAWARE).empty());
}

// A DPI-aware thread at the first editor leaves the process as it is, and the fix is
// not tried again when a later editor opens on an unaware thread.
TEST_F (HostDpiFix, FirstEditorOnAnAwareThread)
{
    EXPECT_TRUE (contextsSetByAnEditorOn (DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE).empty());
    EXPECT_TRUE (contextsSetByAnEditorOn (DPI_AWARENESS_CONTEXT_UNAWARE).empty());
}
} // namespace
