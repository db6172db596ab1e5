/*
 * Starts the application before any page test, then runs them all.
 */
#include "support/PageFixture.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TNCodeEditorTesting::startApplication();
    return RUN_ALL_TESTS();
}
