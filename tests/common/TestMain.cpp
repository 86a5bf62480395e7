#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <string_view>

#if KELVRA_TEST_VIRTUAL_DISPLAY
 #include "tests/common/VirtualDisplay.h"
#endif

namespace
{
// Keeps JUCE's message manager alive for the whole run, so timers, async updaters
// and components behave as in the application.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main (int argc, char** argv)
{
#if ! JUCE_WINDOWS
    // Every run gets its own configuration folder, so tests never touch the user's files
    // (under Wine the prefix is the test session's own).
    char configTemplate[] = "/tmp/kelvra-tests-XXXXXX";
    // JUCE finds the application-data folder under HOME (it reads no XDG_CONFIG_HOME),
    // so both point into the run's own folder.
    if (const char* config = mkdtemp (configTemplate))
    {
        setenv ("XDG_CONFIG_HOME", (std::string (config) + "/.config").c_str(), 1);
        setenv ("HOME", config, 1);
    }

#if KELVRA_TEST_VIRTUAL_DISPLAY
    // Listing the tests needs no display.
    if (! (argc > 1 && std::string_view (argv[1]).find ("--gtest_list_tests") == 0))
        startVirtualDisplay();
#else
    // Without a display JUCE would try ":0", which may be another test's private
    // server: name one that cannot exist, so these tests always run headless.
    setenv ("DISPLAY", ":65000", 1);
#endif
#endif

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const auto result = RUN_ALL_TESTS();
#if ! JUCE_WINDOWS
    if (const char* home = std::getenv ("HOME"))
        if (juce::String (home).startsWith ("/tmp/kelvra-tests-"))
            juce::File (home).deleteRecursively();
#endif
    return result;
}
