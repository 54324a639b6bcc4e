#include "platform/FontSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Core tests measure and paint text, so they run inside a (headless) GUI application.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FontSupport::registerSongSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
