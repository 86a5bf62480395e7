// Windows only, run under Wine: the panel's save and load dialogs are Windows's own file
// dialogs, which start in the user's documents folder as the shell names it (its
// personal folder). The Wine user's shell folder is pointed at a folder of the test's
// own; a person types a bare file name into the open dialog and confirms it, and the
// file lands in, or is read from, the folder the dialog started in.
#include "PresetUiTestSupport.h"

#include <windows.h>

#include <optional>

namespace
{
using namespace PresetUi;

// The value "Personal" of the current user's shell folders, pointed at a folder for
// the object's life and then put back.
class PersonalShellFolder
{
public:
    explicit PersonalShellFolder (const juce::File& folder)
    {
        if (RegOpenKeyExW (HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        previous = read();
        const auto path = folder.getFullPathName();
        changed = write (path.toWideCharPointer(), (DWORD) (((size_t) path.length() + 1) * sizeof (wchar_t)));
    }

    ~PersonalShellFolder()
    {
        if (changed)
        {
            if (previous)
                write (previous->data(), (DWORD) (previous->size() * sizeof (wchar_t)));
            else
                RegDeleteValueW (key, valueName);
        }
        if (key != nullptr)
            RegCloseKey (key);
    }

    bool isChanged() const { return changed; }

private:
    std::optional<std::wstring> read() const
    {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW (key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::wstring value (size / sizeof (wchar_t) + 1, L'\0');
        size = (DWORD) (value.size() * sizeof (wchar_t));
        if (RegQueryValueExW (key, valueName, nullptr, &type, reinterpret_cast<BYTE*> (value.data()), &size) != ERROR_SUCCESS)
            return std::nullopt;
        value.resize (size / sizeof (wchar_t));
        return value;
    }

    bool write (const wchar_t* value, DWORD bytes) const
    {
        return RegSetValueExW (key, valueName, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*> (value), bytes)
               == ERROR_SUCCESS;
    }

    static constexpr const wchar_t* keyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* valueName = L"Personal";
    HKEY key = nullptr;
    std::optional<std::wstring> previous;
    bool changed = false;
};

juce::String windowText (HWND window)
{
    wchar_t text[512] {};
    GetWindowTextW (window, text, 512);
    return juce::String (text);
}

juce::String windowClass (HWND window)
{
    wchar_t name[256] {};
    GetClassNameW (window, name, 256);
    return juce::String (name);
}

// The visible top-level windows of this process.
std::vector<HWND> windowsOfThisProcess()
{
    std::vector<HWND> windows;
    EnumWindows ([] (HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId (window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible (window))
            reinterpret_cast<std::vector<HWND>*> (data)->push_back (window);
        return TRUE;
    }, reinterpret_cast<LPARAM> (&windows));
    return windows;
}

HWND findDialog (const juce::String& title)
{
    for (auto* window : windowsOfThisProcess())
        if (windowText (window) == title)
            return window;
    return nullptr;
}

// Windows's dialogs and message boxes that are open in this process.
std::vector<HWND> openDialogs()
{
    std::vector<HWND> dialogs;
    for (auto* window : windowsOfThisProcess())
        if (windowClass (window) == "#32770")
            dialogs.push_back (window);
    return dialogs;
}

std::vector<HWND> childWindows (HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows (parent, [] (HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*> (data)->push_back (child);
        return TRUE;
    }, reinterpret_cast<LPARAM> (&children));
    return children;
}

// What the open dialogs and message boxes show, for a failure's message.
juce::String describeOpenDialogs()
{
    juce::StringArray lines;
    for (auto* dialog : openDialogs())
    {
        lines.add ("\"" + windowText (dialog) + "\":");
        for (auto* child : childWindows (dialog))
            if (IsWindowVisible (child) && windowText (child).isNotEmpty())
                lines.add ("  " + windowClass (child) + " \"" + windowText (child) + "\"");
    }
    return lines.joinIntoString ("\n");
}

// The box a person types the file's name into: the dialog's visible edit field.
HWND fileNameBox (HWND dialog)
{
    for (auto* child : childWindows (dialog))
        if (windowClass (child).equalsIgnoreCase ("Edit") && IsWindowVisible (child) && IsWindowEnabled (child))
            return child;
    return nullptr;
}

class NativePresetDialogTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        ASSERT_TRUE (documents.createDirectory());
        shellFolder = std::make_unique<PersonalShellFolder> (documents);
        ASSERT_TRUE (shellFolder->isChanged()) << "the user's shell folders could not be changed";
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), documents);
        panel = std::make_unique<quor::PresetPanel> (manager());
    }

    void TearDown() override
    {
        // A dialog left open (a message box over it, say) is cancelled, as a person would.
        pumpUntil ([] {
            for (auto* dialog : openDialogs())
                PostMessageW (dialog, WM_COMMAND, MAKEWPARAM (IDCANCEL, BN_CLICKED), 0);
            return openDialogs().empty();
        }, 20000);
        panel.reset();
        pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        shellFolder.reset();
        PresetFixture::TearDown();
    }

    // Waits for the dialog, types the name into it as a person would and confirms it.
    void answerDialog (const juce::String& title, const juce::String& fileName)
    {
        HWND dialog = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (dialog = findDialog (title)) != nullptr; }, 30000)) << title;
        HWND box = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (box = fileNameBox (dialog)) != nullptr; }, 10000)) << describeOpenDialogs();
        SendMessageW (box, WM_SETTEXT, 0, reinterpret_cast<LPARAM> (fileName.toWideCharPointer()));
        PostMessageW (dialog, WM_COMMAND, MAKEWPARAM (IDOK, BN_CLICKED), reinterpret_cast<LPARAM> (GetDlgItem (dialog, IDOK)));
        EXPECT_TRUE (pumpUntil ([&] { return openDialogs().empty(); }, 20000)) << describeOpenDialogs();
    }

    juce::File documents { folder.getChildFile ("Documents") };
    std::unique_ptr<PersonalShellFolder> shellFolder;
    std::unique_ptr<quor::PresetPanel> panel;
};

TEST_F (NativePresetDialogTest, SaveDialogStartsInTheDocumentsFolder)
{
    panel->saveButton.onClick();
    answerDialog ("Save Preset", "Lead");

    const auto saved = documents.getChildFile ("Lead.kvprst");
    EXPECT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }, 10000))
        << "the dialog did not save into " << documents.getFullPathName();
    EXPECT_TRUE (pumpUntil ([this] { return manager().getCurrentPreset() == "Lead"; }));
}

TEST_F (NativePresetDialogTest, LoadDialogStartsInTheDocumentsFolder)
{
    setParameter ("op_4_ratio", 14.0f);
    ASSERT_TRUE (manager().savePreset (documents.getChildFile ("Bright.kvprst")));
    manager().loadPreset ("Kick");

    panel->loadButton.onClick();
    answerDialog ("Load Preset", "Bright.kvprst");

    EXPECT_TRUE (pumpUntil ([this] { return manager().getCurrentPreset() == "Bright"; }, 10000))
        << "the dialog did not load from " << documents.getFullPathName();
    EXPECT_EQ (parameterValue ("op_4_ratio"), 14.0f);
}
} // namespace
