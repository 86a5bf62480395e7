// The update box's save dialog on Windows, the system's own, read through its windows:
// it starts on the desktop that the user's shell folders name, offering the product's
// zip. A binary of its own, beside Linux's dialog tests.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

namespace
{
constexpr auto dialogTitle = L"Choose a location to save the update";

// Points the desktop of the user's shell folders at a folder for the object's life
// (under Wine the desktop, the documents and the downloads are all the home folder).
class ScopedShellFoldersDesktop
{
public:
    explicit ScopedShellFoldersDesktop (const juce::File& folder)
    {
        DWORD size = sizeof (previous);
        hadValue = RegGetValueW (HKEY_CURRENT_USER, userShellFolders, L"Desktop",
                                 RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, previous, &size)
                   == ERROR_SUCCESS;
        set (REG_EXPAND_SZ, folder.getFullPathName().toWideCharPointer());
    }

    ~ScopedShellFoldersDesktop()
    {
        if (hadValue)
            set (type, previous);
        else
            RegDeleteKeyValueW (HKEY_CURRENT_USER, userShellFolders, L"Desktop");
    }

private:
    static void set (DWORD valueType, const wchar_t* path)
    {
        RegSetKeyValueW (HKEY_CURRENT_USER, userShellFolders, L"Desktop", valueType, path,
                         static_cast<DWORD> ((wcslen (path) + 1) * sizeof (wchar_t)));
    }

    static constexpr auto userShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    wchar_t previous[1024] = {};
    DWORD type = REG_EXPAND_SZ;
    bool hadValue = false;
};

HWND findDialog()
{
    return FindWindowW (nullptr, dialogTitle);
}

juce::String textOf (HWND window)
{
    wchar_t text[1024] = {};
    SendMessageW (window, WM_GETTEXT, std::size (text), reinterpret_cast<LPARAM> (text));
    return juce::String (text);
}

// The texts of every window inside the dialog, and of every item of its file lists.
juce::StringArray textsInside (HWND dialog)
{
    juce::StringArray texts;
    EnumChildWindows (dialog, [] (HWND child, LPARAM found) -> BOOL
    {
        auto& into = *reinterpret_cast<juce::StringArray*> (found);
        wchar_t className[64] = {};
        GetClassNameW (child, className, static_cast<int> (std::size (className)));
        if (juce::String (className) != WC_LISTVIEWW)
        {
            into.add (textOf (child));
            return TRUE;
        }
        const auto count = static_cast<int> (SendMessageW (child, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            wchar_t text[512] = {};
            LVITEMW item {};
            item.pszText = text;
            item.cchTextMax = static_cast<int> (std::size (text));
            SendMessageW (child, LVM_GETITEMTEXTW, static_cast<WPARAM> (i), reinterpret_cast<LPARAM> (&item));
            into.add (juce::String (text));
        }
        return TRUE;
    }, reinterpret_cast<LPARAM> (&texts));
    return texts;
}
} // namespace

// A file put on that desktop shows in the dialog's list: the dialog lists that folder.
TEST (UpdateSaveDialog, StartsOnTheShellFoldersDesktopWithTheProductsZip)
{
    auto& server = LocalUpdateServer::shared();
    ASSERT_TRUE (server.isRunning());
    const auto desktop = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("kelvra-desktop-" + juce::Uuid().toString());
    ASSERT_TRUE (desktop.createDirectory());
    const ScopedShellFoldersDesktop shellFolders (desktop);
    ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDesktopDirectory), desktop);
    const auto marker = desktop.getChildFile ("on-the-desktop.zip");
    ASSERT_TRUE (marker.replaceWithText ("a file on the desktop"));

    const auto before = server.requests ("save-dialog").size();
    quor::UpdateChecker checker ("Kelvra", false, server.address ("save-dialog"));
    checker.setVisible (true);
    auto* download = dynamic_cast<juce::Button*> (checker.getButton (1));
    ASSERT_NE (download, nullptr);
    download->triggerClick();

    HWND dialog = nullptr;
    ASSERT_TRUE (UiTest::pumpUntil ([&dialog] { return (dialog = findDialog()) != nullptr; }, 30000)) << "no dialog";
    juce::StringArray texts;
    const auto listed = [&texts] (const juce::String& name)
    {
        return texts.contains (name) || texts.contains (name.upToLastOccurrenceOf (".", false, false));
    };
    EXPECT_TRUE (UiTest::pumpUntil ([&]
    {
        texts = textsInside (dialog);
        return texts.contains ("Kelvra.zip") && listed (marker.getFileName());
    }, 30000)) << "the dialog shows: " << texts.joinIntoString (" | ");

    PostMessageW (dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE (UiTest::pumpUntil ([] { return findDialog() == nullptr; }, 30000)) << "the dialog stayed";
    UiTest::runMessagesFor (500);
    EXPECT_TRUE (checker.isVisible());
    EXPECT_FALSE (checker.isDownloading());
    EXPECT_EQ (server.requests ("save-dialog").size(), before);
    desktop.deleteRecursively();
}
