/*
 * Checks that the in-memory pasteboard replaces data per type, keeps types in writing order and
 * can be cleared.
 */
#include "Platform/Pasteboard.h"

#include <gtest/gtest.h>

TEST(MemoryPasteboard, KeepsOneItemPerTypeInWritingOrder)
{
    Platform::MemoryPasteboard pasteboard;
    EXPECT_TRUE(pasteboard.types().empty());
    EXPECT_TRUE(pasteboard.setData({ 1 }, Platform::Pasteboard::rtf));
    EXPECT_TRUE(pasteboard.setData({ 2 }, Platform::Pasteboard::html));
    // Writing rtf again replaces its data but keeps its place ahead of html.
    EXPECT_TRUE(pasteboard.setData({ 3 }, Platform::Pasteboard::rtf));
    EXPECT_EQ(pasteboard.types(), (std::vector<std::string> { "public.rtf", "public.html" }));
    EXPECT_EQ(pasteboard.data("public.rtf"), (Platform::Data { 3 }));
    // Type names are matched case-sensitively.
    EXPECT_FALSE(pasteboard.data("PUBLIC.RTF"));
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.hasType(Platform::Pasteboard::html));
}
