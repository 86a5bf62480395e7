#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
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
    // Every run gets its own configuration folder, so tests never touch the user's files.
    char configTemplate[] = "/tmp/kelvra-tests-XXXXXX";
    if (const char* config = mkdtemp (configTemplate))
        setenv ("XDG_CONFIG_HOME", config, 1);

#if KELVRA_TEST_VIRTUAL_DISPLAY
    // Listing the tests needs no display.
    if (! (argc > 1 && std::string_view (argv[1]).find ("--gtest_list_tests") == 0))
        startVirtualDisplay();
#else
    // Without a display JUCE would try ":0", which may be another test's private
    // server: name one that cannot exist, so these tests always run headless.
    setenv ("DISPLAY", ":65000", 1);
#endif

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const auto result = RUN_ALL_TESTS();
    if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
        juce::File (config).deleteRecursively();
    return result;
}
