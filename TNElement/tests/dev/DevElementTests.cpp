/*
 * Checks which notifications an element sends for changes in its folder, and in what order. A
 * recorder turns the element's subjects into one string of letters, and a table pairs a disk
 * change with the string it should give. For each row the test clears the string, makes the
 * change, waits for the expected ending and then creates a marker file whose own pair closes the
 * row. The rows share one element and one folder, so a row starts from the disk state the previous
 * one left.
 */
#include "TNElement/DevElement.h"

#include "DevLiveFixture.h"

#include "TNElement/DevTemplatesFolder.h"

#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

using TNElement::Dev::Element;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// Records the six subjects of an element as letters: upper case the date of a pair, lower case its event
// (I/i info, T/t templates, P/p properties).
class Probe {
public:
    // The sinks capture this, so the recorder must stay at its address until the destructor has
    // cancelled them.
    explicit Probe(const Element& element)
    {
        subscriptions_.push_back(element.infoLastChanged().sink([this](const Platform::Date&) { add('I'); }));
        subscriptions_.push_back(element.infoChanged().sink([this] { add('i'); }));
        subscriptions_.push_back(element.templatesLastChanged().sink([this](const Platform::Date&) { add('T'); }));
        subscriptions_.push_back(element.templatesChanged().sink([this] { add('t'); }));
        subscriptions_.push_back(element.propertiesLastChanged().sink([this](const Platform::Date&) { add('P'); }));
        subscriptions_.push_back(element.propertiesChanged().sink([this] { add('p'); }));
        clear(); // the current dates replayed on subscription
    }
    ~Probe()
    {
        // Cancelled by hand before the members go, because a late callback would lock the mutex
        // and append to the string.
        for (auto& subscription : subscriptions_)
            subscription.cancel();
    }

    void add(char letter)
    {
        // Events may arrive on another thread than the one that waits, so the letters are touched
        // only under the lock.
        std::lock_guard lock(mutex_);
        letters_ += letter;
        changed_.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        letters_.clear();
    }
    // Waits up to 20 seconds for the letters to end in the suffix. The minimum length keeps an old
    // ending from counting: with "TtIi" already recorded, waiting for "Ii" with a minimum of 6
    // succeeds only after a new pair.
    bool waitForEnding(const std::string& suffix, std::size_t minimumLength = 0)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return letters_.size() >= minimumLength && letters_.ends_with(suffix); });
    }
    std::string letters()
    {
        std::lock_guard lock(mutex_);
        return letters_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string letters_;
    std::vector<Platform::AnyCancellable> subscriptions_;
};

// A template edit sends one templates pair per compile and per listing of its folder (an editor's
// temporary file is listed too): repeated pairs count as one.
std::string collapsed(std::string letters)
{
    // Each pass drops one pair and searches again from the start: "TtTtTt" becomes "TtTt", then
    // "Tt". Only adjacent template pairs shrink, so a doubled "IiIi" is still compared as it
    // stands.
    for (auto found = letters.find("TtTt"); found != std::string::npos; found = letters.find("TtTt"))
        letters.erase(found, 2);
    return letters;
}

}

TEST(DevElement, EveryChangeOnDiskSendsItsEvents)
{
    TestSupport::ScratchFolder pack;
    const auto folder = pack.path / "element";
    pack.write("element/info.json", R"({"identifier":"x","title":"First"})");
    pack.write("element/properties.json", R"({"groups":[]})");
    pack.write("element/hooks.js", "exports.transformHook = function (tn) { };");
    pack.write("element/templates/index.html", "<p>{{a}}</p>");
    auto element = Element::make(URL::fileURL(folder));
    ASSERT_EQ(element->identifier(), "x");
    Probe probe(*element);
    const auto icon = fs::path(ZELVO_SOURCE_DIR) / "TNZelvoExtensions/resources/icons/customComponentIcon.pdf";

    struct Row {
        const char* change;
        std::function<void()> act;
        const char* events;
    };
    // The order of the rows is part of the test: hooks.js is written before it is deleted, and the
    // title "Third" must outlast the later rows. New folders are built under a dotted name beside
    // the element and renamed into place, so they appear complete in one step. An empty
    // expectation means that the change must send nothing.
    const Row rows[] = {
        { "info.json written", [&] { DevLive::saveByRename(folder / "info.json", R"({"identifier":"x","title":"Second"})"); }, "TtIi" },
        { "info.json without identifier", [&] { DevLive::saveByRename(folder / "info.json", R"({"title":"Lost"})"); }, "" },
        { "info.json deleted", [&] { fs::remove(folder / "info.json"); }, "" },
        { "info.json created", [&] { DevLive::saveByRename(folder / "info.json", R"({"identifier":"x","title":"Third"})"); }, "TtIi" },
        { "properties.json written", [&] { DevLive::saveByRename(folder / "properties.json", R"({"groups":[{"title":"A","properties":[]}]})"); }, "Pp" },
        { "hooks.js written", [&] { DevLive::writeInPlace(folder / "hooks.js", "exports.transformHook = function (tn) { tn.setProps({a: 1}); };"); }, "Tt" },
        { "hooks.js deleted", [&] { fs::remove(folder / "hooks.js"); }, "Tt" },
        { "template file saved", [&] { DevLive::saveByRename(folder / "templates/index.html", "<p>{{b}}</p>"); }, "Tt" },
        { "templates folder removed", [&] { fs::rename(folder / "templates", pack / ".templates-gone"); }, "Tt" },
        { "templates folder created", [&] { pack.write(".t/index.html", "<p></p>"); fs::rename(pack / ".t", folder / "templates"); }, "" },
        { "assets folder created", [&] { pack.write(".a/page/a.css", "p{}"); fs::rename(pack / ".a", folder / "assets"); }, "Tt" },
        { "asset changed", [&] { DevLive::writeInPlace(folder / "assets/page/a.css", "a{}"); }, "Tt" },
        { "assets folder removed", [&] { fs::rename(folder / "assets", pack / ".assets-gone"); }, "Tt" },
        { "collections folder created", [&] { pack.write(".c/one/info.json", R"({"identifier":"one"})"); fs::rename(pack / ".c", folder / "collections"); }, "TtPp" },
        { "collection file written", [&] { DevLive::writeInPlace(folder / "collections/one/defaults.json", R"({"items":[]})"); }, "TtPp" },
        { "collections folder removed", [&] { fs::rename(folder / "collections", pack / ".collections-gone"); }, "Tt" },
        { "icon created", [&] { fs::copy_file(icon, pack / ".icon.pdf"); fs::rename(pack / ".icon.pdf", folder / "icon.pdf"); }, "IiIi" },
        { "icon removed", [&] { fs::remove(folder / "icon.pdf"); }, "Ii" },
        { "banner layer created", [&] { pack.write("element/bannerLayerWave.png", "x"); }, "Ii" },
        { "lower-case banner layer", [&] { pack.write("element/bannerlayer.png", "x"); }, "" },
        { "hidden copy of the info", [&] { pack.write("element/.info.json", R"({"identifier":"hidden"})"); }, "" },
    };
    int sentinel = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        // Cleared before the change, so that the letters recorded from here on belong to this row.
        probe.clear();
        row.act();
        // The events expected first; then a banner layer file, whose info pair shows that nothing else
        // came in between (monitors of one batch of kernel events may be called in any order, so the
        // marker is made only once the expected events are in).
        if (*row.events)
            ASSERT_TRUE(probe.waitForEnding(row.events)) << probe.letters();
        const auto before = probe.letters().size();
        // The running number gives each marker a new name, so it is a creation every time and
        // sends its own info pair.
        pack.write("element/bannerLayerSentinel" + std::to_string(sentinel++) + ".txt", "");
        // Two more letters than before are required, since a row that itself ends in "Ii" would
        // otherwise satisfy the wait before the marker is noticed.
        ASSERT_TRUE(probe.waitForEnding("Ii", before + 2)) << probe.letters();
        auto letters = probe.letters();
        // The marker's pair is cut off first: "TtIiIi" leaves "TtIi". A row expecting nothing must
        // leave an empty string, so an unexpected pair shows up here.
        EXPECT_EQ(collapsed(letters.substr(0, letters.size() - 2)), row.events);
    }
    // The end state confirms the rows that sent nothing: the info without an identifier and the
    // hidden copy changed neither answer, and the template folder put back without an event is
    // still read.
    EXPECT_EQ(element->identifier(), "x");
    EXPECT_EQ(element->title(), "Third");
    EXPECT_EQ(element->ownHooks(), std::nullopt);
    EXPECT_EQ(element->propertyGroups().size(), 1u);
    EXPECT_EQ(element->templates().size(), 1u);
}
