// A VST3 host for Windows that watches what the plug-in does to the process's DPI
// awareness when its editors open. The plug-in looks user32's functions up by name
// at run time, so the host redirects SetProcessDpiAwarenessContext itself, before it
// loads the plug-in, to a recorder that changes nothing.
//
// Usage: KelvraDpiHost <plug-in module> <thread at the first editor: unaware|aware>
//                      <expected: switches-once|left-alone>
// Opens two editors one after the other, the second always on a DPI-unaware thread,
// and exits with 0 when the calls seen match the expectation.
#include <juce_audio_processors/juce_audio_processors.h>

#include <windows.h>

#include <cstdio>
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

bool openAndCloseEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    return true;
}

int fail (const char* message)
{
    std::fprintf (stderr, "FAILED: %s\n", message);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: KelvraDpiHost <plug-in module> unaware|aware switches-once|left-alone");
    const bool firstThreadUnaware = std::strcmp (argv[2], "unaware") == 0;
    const bool expectSwitch = std::strcmp (argv[3], "switches-once") == 0;

    using SetThreadContext = DPI_AWARENESS_CONTEXT (WINAPI*) (DPI_AWARENESS_CONTEXT);
    const auto setThreadContext = user32Function<SetThreadContext> ("SetThreadDpiAwarenessContext");
    if (setThreadContext == nullptr || ! redirect (user32Function<void*> ("SetProcessDpiAwarenessContext"),
                                                   reinterpret_cast<void*> (&recordProcessContext)))
        return fail ("user32 lacks the DPI awareness functions");

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::String (argv[1]));
    if (types.size() != 1)
        return fail ("the plug-in was not found");
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail (error.toRawUTF8());

    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    std::printf ("host %s\n", hostPath.toRawUTF8());

    setThreadContext (firstThreadUnaware ? DPI_AWARENESS_CONTEXT_UNAWARE : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    if (! openAndCloseEditor (*plugin))
        return fail ("no first editor");
    const auto afterFirst = processContextsSet;

    setThreadContext (DPI_AWARENESS_CONTEXT_UNAWARE);
    if (! openAndCloseEditor (*plugin))
        return fail ("no second editor");
    plugin.reset();

    std::printf ("process DPI awareness set %d time(s) at the first editor, %d at the second\n", (int) afterFirst.size(),
                 (int) (processContextsSet.size() - afterFirst.size()));
    if (processContextsSet.size() != afterFirst.size())
        return fail ("the second editor changed the process's DPI awareness");
    if (expectSwitch && (afterFirst.size() != 1 || afterFirst[0] != DPI_AWARENESS_CONTEXT_UNAWARE))
        return fail ("the first editor did not switch the process to DPI-unaware, once");
    if (! expectSwitch && ! afterFirst.empty())
        return fail ("the process's DPI awareness was not left alone");
    return 0;
}
