/*
 * Tests the host executable's path and, on Windows, puts the whole process into DPI-unaware mode
 * when the calling thread already runs unaware. The three user32 functions are looked up by name
 * at run time, so on a system without them nothing is changed. The result reports only the path
 * test.
 */
#include "plugin/HostDpiAwareness.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

bool isDpiUnawareHostPath (const juce::String& executablePath)
{
    // The match is a case-insensitive substring test on the full path, so a folder name containing
    // the text matches too.
    return executablePath.toLowerCase().contains ("audacity");
}

#if JUCE_WINDOWS
// A function of a loaded module, looked up by name at run time (null when absent).
template <typename Function>
static Function exportedFunction (HMODULE module, const char* name)
{
    // The double cast goes through void* to turn GetProcAddress's generic pointer into the
    // requested function-pointer type.
    return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (module, name)));
}
#endif

bool fixHostDpiAwareness()
{
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    if (! isDpiUnawareHostPath (hostPath))
        return false;

   #if JUCE_WINDOWS
    if (auto* user32 = GetModuleHandleW (L"user32.dll"))
    {
        using GetThreadContext = DPI_AWARENESS_CONTEXT (WINAPI*)();
        using SetProcessContext = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT);
        using ContextsEqual = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);

        const auto getThread = exportedFunction<GetThreadContext> (user32, "GetThreadDpiAwarenessContext");
        const auto setProcess = exportedFunction<SetProcessContext> (user32, "SetProcessDpiAwarenessContext");
        const auto equal = exportedFunction<ContextsEqual> (user32, "AreDpiAwarenessContextsEqual");

        if (getThread != nullptr && setProcess != nullptr && equal != nullptr)
        {
            const auto current = getThread();
            // A thread that is either plain unaware or GDI-scaled unaware leads to the same plain
            // unaware process context.
            if (equal (current, DPI_AWARENESS_CONTEXT_UNAWARE) || equal (current, DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED))
                setProcess (DPI_AWARENESS_CONTEXT_UNAWARE);
        }
    }
   #endif

    // True whenever the path matched, even if user32 or its functions were missing or the build is
    // not for Windows.
    return true;
}
