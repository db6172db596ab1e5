/*
 * Checks the script side of a colour: its methods are called from JavaScript and compared as text,
 * and the script object is converted back to the native one.
 */
#include <TNZelvoIL/JSColor.h>

#include <Platform/AnyValue.h>
#include <Platform/JavaScriptContext.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace TNZelvoIL;
using Platform::Color;

TEST(JSColor, ScriptMethodsGiveComponentsTimes255AndHexTexts)
{
    struct Row {
        const char* description;
        Color color;
        const char* rgb;
        const char* rgba;
        const char* rgbHex;
        const char* rgbaHex;
    };
    // The arrays keep fractions, while the hex form cuts them: 0.5 times 255 is 127.5, written as
    // 7f. Out of range, 1.2 gives 306 in the array but ff in hex, and -0.1 gives -25.5 and 00. One
    // component that is not a number turns the whole colour black.
    const Row rows[] = {
        { "opaque pure red", Color { 1, 0, 0, 1 }, "[255,0,0]", "[255,0,0,255]", "#ff0000", "#ff0000ff" },
        { "fractions kept, hex cut toward zero", Color { 0.5, 0.25, 1, 0.5 }, "[127.5,63.75,255]", "[127.5,63.75,255,127.5]", "#7f3fff",
            "#7f3fff7f" },
        { "extended components are not clamped in the arrays, only in the hex", Color { 1.2, -0.1, 0, 1 }, "[306,-25.5,0]",
            "[306,-25.5,0,255]", "#ff0000", "#ff0000ff" },
        { "a component that is not finite gives opaque black", Color { std::nan(""), 0, 0, 1 }, "[0,0,0]", "[0,0,0,255]", "#000000",
            "#000000ff" },
    };
    Platform::JavaScriptContext context = *Platform::JavaScriptContext::create();
    for (const Row& row : rows) {
        // The global is replaced for each row, so one script context serves them all.
        context.setGlobal("c", JSColor(row.color).scriptObject(context));
        EXPECT_EQ(context.evaluate("JSON.stringify(c.rgb())").toString(), row.rgb) << row.description;
        EXPECT_EQ(context.evaluate("JSON.stringify(c.rgba())").toString(), row.rgba) << row.description;
        EXPECT_EQ(context.evaluate("c.rgbHex()").toString(), row.rgbHex) << row.description;
        EXPECT_EQ(context.evaluate("c.rgbaHex()").toString(), row.rgbaHex) << row.description;
    }
}

TEST(JSColor, ScriptObjectConvertsBackToTheColourObject)
{
    Platform::JavaScriptContext context = *Platform::JavaScriptContext::create();
    Platform::AnyValue back = JSColor(Color { 0, 1, 0, 1 }).scriptObject(context).toAnyValue();
    // Stops the test if the native type was lost, since the next line dereferences the result.
    ASSERT_TRUE(back.as<JSColor>());
    EXPECT_EQ(back.as<JSColor>()->color, (Color { 0, 1, 0, 1 }));
}
