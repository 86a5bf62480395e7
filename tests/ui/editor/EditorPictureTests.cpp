/*
 * Writes pictures of the editor at the default 1036 x 665 and at double size, and with the about
 * bubble shown, into the picture folder.
 */
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

TEST (EditorPictures, DefaultAndDoubleSize)
{
    for (const auto& [w, h] : { std::pair { 1036, 665 }, std::pair { 2072, 1330 } })
    {
        EditorTest::OpenEditor open (w, h);
        const auto file = UiTest::pictureFolder().getChildFile ("editor-" + juce::String (w) + ".png");
        // An empty string from writePicture means success; the message names the file.
        EXPECT_EQ (UiTest::writePicture (open.picture(), file, w, h), "") << file.getFullPathName();
    }
}

TEST (EditorPictures, AboutBubble)
{
    EditorTest::OpenEditor open;
    open.editor->showAboutBubble();
    const auto image = open.picture();
    EXPECT_TRUE (open.editor->aboutBubble.isVisible());
    EXPECT_TRUE (UiTest::writePng (image, UiTest::pictureFolder().getChildFile ("editor-about.png")));
}
