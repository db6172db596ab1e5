/*
 * Checks the badge settings: the state of a new badge, its exact JSON, and how JSON text is read
 * back or refused. A new badge looks at the standard user defaults, so each test first puts a
 * store of its own in their place.
 */
#include "TNProjectConverter/project/TNBadge.h"

#include "Platform/JSONCoding.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace TNProjectConverter;

namespace {

// A store of this test's own in place of the user's.
struct Defaults {
    // Built before the constructor's body runs, so the store exists when it is made the standard
    // one.
    std::shared_ptr<Platform::UserDefaults> store = std::make_shared<Platform::UserDefaults>();
    Defaults() { Platform::UserDefaults::setStandard(store); }
    ~Defaults() { Platform::UserDefaults::setStandard(nullptr); }
};

}

TEST(TNBadge, NewBadgeFollowsTheUserDefault)
{
    Defaults defaults;
    // A missing key counts as off, the same as a stored false.
    EXPECT_FALSE(TNBadge().enabled);
    defaults.store->set(TNBadge::enableOnNewProjectsKey, false);
    EXPECT_FALSE(TNBadge().enabled);
    defaults.store->set(TNBadge::enableOnNewProjectsKey, true);
    TNBadge badge;
    EXPECT_TRUE(badge.enabled);
    // The address is taken from the badge itself. Fields without a value, such as the image
    // identifier and the delays, leave no key in the text.
    EXPECT_EQ(badge.json(), R"({"enabled":true,"text":"Made in Tavrin","url":")" + *badge.url
            + R"(","imageAlt":"Tavrin Icon","position":"bottomLeft","transition":"slide","delayType":"time","useDefaultImage":true,"colorScheme":"auto","openInNewWindow":true})");
}

TEST(TNBadge, ReadsTheRequiredKeysAndRoundTrips)
{
    Defaults defaults;
    // Just the five required keys.
    auto minimal = TNBadge::fromJson(R"({"enabled":false,"position":"topRight","transition":"fade","delayType":"scroll","colorScheme":"dark"})");
    EXPECT_FALSE(minimal->text);
    EXPECT_FALSE(minimal->url);
    EXPECT_FALSE(minimal->useDefaultImage);
    // A missing flag stays missing in the field, yet the question put to the badge is answered
    // with true.
    EXPECT_TRUE(minimal->shouldUseDefaultImage());
    EXPECT_EQ(minimal->position, TNBadgePosition::topRight);
    EXPECT_EQ(minimal->colorScheme, TNBadgeColorScheme::dark);

    TNBadge full;
    full.imageIdentifier = "IMG";
    full.delayMillis = 1500;
    full.delayDistance = 300;
    full.useDefaultImage = false;
    full.hiddenOnMobile = true;
    auto back = TNBadge::fromJson(full.json());
    EXPECT_EQ(back->json(), full.json());
    EXPECT_FALSE(back->hiddenOnMobile); // no key holds it

    // Turns the outcome into one text: the error's kind, a space and the path of the key, or
    // "read" when nothing is thrown.
    auto failure = [](std::string_view text) {
        try {
            TNBadge::fromJson(text);
        } catch (const Platform::DecodingError& error) {
            return std::string(Platform::toString(error.kind())) + " " + Platform::describe(error.codingPath());
        } catch (const TNBadge::TNBadgeError&) {
            return std::string("encodingError");
        }
        return std::string("read");
    };
    EXPECT_EQ(failure(R"({"enabled":true,"position":"middle","transition":"fade","delayType":"scroll","colorScheme":"dark"})"), "dataCorrupted position");
    // Other required keys are missing here too, but reading stops at the first.
    EXPECT_EQ(failure(R"({"position":"topLeft"})"), "keyNotFound enabled");
    // The path is empty for the text as a whole, hence the space at the end.
    EXPECT_EQ(failure("not json"), "dataCorrupted ");
    // The byte 0xFF never occurs in UTF-8; this has its own error, apart from the decoding ones.
    EXPECT_EQ(failure(std::string("{\"text\":\"\xff\"}")), "encodingError");
}
