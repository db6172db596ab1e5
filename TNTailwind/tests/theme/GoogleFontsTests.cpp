/*
 * Checks the web font catalogue at three levels: the style codes with their weights and names, the
 * decoding of a service answer into fonts with ordered files, and the loading. For the loading,
 * GoogleFonts is given a lambda in place of a network request, so loads can be counted, held open
 * and made to fail. The last cases look at the error text of the real service class.
 */
#include <TNTailwind/theme/GoogleFonts.h>

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace TNTailwind;

TEST(GoogleFontStyle, RawTextsAreExact)
{
    EXPECT_EQ(googleFontStyle("regular"), GoogleFontStyle::normal);
    EXPECT_EQ(weight(GoogleFontStyle::normal), 400);
    EXPECT_EQ(friendlyName(GoogleFontStyle::normal), "Normal");
    // Lookup needs the exact raw text. The normal style weighs 400, but its code is "regular", so
    // neither "Regular" nor "400" finds it.
    EXPECT_EQ(googleFontStyle("Regular"), std::nullopt);
    EXPECT_EQ(googleFontStyle("400"), std::nullopt);
    EXPECT_EQ(friendlyName(GoogleFontStyle::semiBoldItalic), "Semi Bold Italic");
    EXPECT_TRUE(isItalic(GoogleFontStyle::normalItalic));
    EXPECT_EQ(rawValue(GoogleFontStyle::blackItalic), "900italic");
}

TEST(GoogleFont, FilesInStyleOrder)
{
    // Of the six Roboto entries four survive: "menu" names no style, and the text given for 300 is
    // no URL. Neither makes the decoding fail.
    auto response = Platform::JSONDecoder().decode<GoogleResponse>(R"({"kind":"webfonts#webfontList","items":[
        {"family":"Roboto","version":"v30","category":"sans-serif","subsets":["latin"],
         "files":{"italic":"https://f/i.ttf","700":"https://f/7.ttf","regular":"https://f/r.ttf","700italic":"https://f/7i.ttf","menu":"https://f/m.ttf","300":"not a url"}},
        {"family":"Odd","version":"v1","category":"display","files":{"bold":"https://f/b.ttf"}}]})");
    ASSERT_EQ(response.items.size(), 2u);
    const auto& roboto = *response.items[0];
    std::vector<GoogleFontStyle> styles;
    for (const auto& file : roboto.files) {
        styles.push_back(file->style);
        EXPECT_EQ(file->family, "Roboto");
        EXPECT_EQ(file->id.size(), 36u);
    }
    // Files are sorted by weight with upright before italic, independent of the JSON, where
    // "italic" comes first.
    EXPECT_EQ(styles, (std::vector<GoogleFontStyle> { GoogleFontStyle::normal, GoogleFontStyle::normalItalic, GoogleFontStyle::bold, GoogleFontStyle::boldItalic }));
    EXPECT_EQ(roboto.files[0]->url().absoluteString(), "https://f/r.ttf");
    // A font whose only file has an unknown style stays in the list, without files.
    EXPECT_TRUE(response.items[1]->files.empty());

    // In turn these lack kind, items, a font's category, and both top-level fields. Subsets may be
    // missing, as "Odd" above shows.
    for (const char* bad : { R"({"items":[]})", R"({"kind":"k"})", R"({"kind":"k","items":[{"family":"A","files":{},"version":"1"}]})",
             R"({"error":{"code":403}})" })
        EXPECT_THROW(Platform::JSONDecoder().decode<GoogleResponse>(bad), Platform::DecodingError) << bad;
}

TEST(GoogleFonts, ConcurrentCallersShareOneLoadAndAFailureIsForgotten)
{
    std::atomic<int> requests { 0 };
    std::atomic<bool> fail { true };
    std::atomic<bool> entered { false };
    GoogleFonts fonts([&] {
        ++requests;
        // Tells the calling thread that a load is now running.
        entered = true;
        // Long enough for the other callers to arrive while this load runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (fail)
            throw GoogleFontsError("down");
        auto font = std::make_shared<GoogleFont>();
        font->family = "Roboto";
        return GoogleFontList { font };
    });
    auto callConcurrently = [&] {
        std::atomic<int> failures { 0 };
        // Each thread writes its own slot, so the vector needs no lock.
        std::vector<GoogleFontList> results(4);
        auto call = [&](int i) {
            try {
                results[i] = fonts.getFonts();
            } catch (const GoogleFontsError&) {
                ++failures;
            }
        };
        // Reset for each round. Left true from the previous one, it would end the wait below
        // before the new load has begun.
        entered = false;
        std::vector<std::thread> threads;
        threads.emplace_back(call, 0);
        // The other three callers start only once the first is inside the loader, so they meet a
        // load in progress.
        while (!entered)
            std::this_thread::yield();
        for (int i = 1; i < 4; ++i)
            threads.emplace_back(call, i);
        // Joining first makes the failure count and the results final before they are read.
        for (auto& thread : threads)
            thread.join();
        return std::pair { failures.load(), results };
    };
    auto [failures, none] = callConcurrently();
    EXPECT_EQ(failures, 4) << "every waiting caller gets the error";
    EXPECT_EQ(requests.load(), 1);

    fail = false;
    auto [noFailures, results] = callConcurrently();
    EXPECT_EQ(noFailures, 0);
    EXPECT_EQ(requests.load(), 2) << "the failed load was forgotten, the new one shared";
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), 1u);
        // Compares the font pointers, so a second load returning an equal family name would not
        // pass.
        EXPECT_EQ(result[0], results[0][0]) << "one shared list";
    }
    fonts.getFonts();
    EXPECT_EQ(requests.load(), 2) << "a success is kept";
}

TEST(GoogleFontService, WithoutAKeyNothingIsSent)
{
    try {
        GoogleFontService("", "127.0.0.1:1").fetchFonts();
        FAIL();
    } catch (const GoogleFontsError& error) {
        EXPECT_NE(std::string(error.what()).find("API key"), std::string::npos);
    }
    try {
        // Port 1 on the loopback address normally has no listener, so the fetch fails without
        // leaving the machine. The resulting error text must not repeat the key.
        GoogleFontService("dummy-key-0123456789", "127.0.0.1:1").fetchFonts();
        FAIL();
    } catch (const GoogleFontsError& error) {
        EXPECT_EQ(std::string(error.what()).find("dummy-key-0123456789"), std::string::npos) << error.what();
    }
}
