/*
 * Opens the editor at its default size and at double size, checks each picture's width and writes
 * each picture as a PNG to the picture folder.
 */
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

TEST (EditorPictures, DefaultAndDoubleSize)
{
    for (const auto& [w, h] : { std::pair { 1036, 665 }, std::pair { 2072, 1330 } })
    {
        EditorTest::OpenEditor open (w, h);
        const auto image = open.picture();
        EXPECT_EQ (image.getWidth(), w);
        EXPECT_TRUE (UiTest::writePng (image, UiTest::pictureFolder().getChildFile ("editor-" + juce::String (w) + ".png")));
    }
}
