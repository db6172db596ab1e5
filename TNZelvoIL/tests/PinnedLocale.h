#pragma once

#include <Platform/DateFormatter.h>

#include <gtest/gtest.h>

// Date texts follow the current locale and time zone: tests that read or write them pin both.
class PinnedLocale : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::DateFormatter::setCurrentLocale("en_US");
        Platform::DateFormatter::setCurrentTimeZone("Europe/Zurich");
    }
};
