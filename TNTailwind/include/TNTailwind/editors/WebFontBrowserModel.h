#pragma once
// The web-font browser of a `google` font family: the catalogue's load (loading, failed, loaded), the family's
// web font found by its exact font names, the category list and the search over family names. The catalogue is
// loaded and filtered off the main thread; the answers are stored on the main executor, and an answer that
// arrives after the model has gone is dropped. Main thread only otherwise.

#include "TNTailwind/theme/GoogleFonts.h"

#include <Platform/PassthroughSubject.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class FontFamily;

class WebFontBrowserModel final : public std::enable_shared_from_this<WebFontBrowserModel> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// The category value that switches the category filter off, and the picker's first title.
    static constexpr std::string_view allFonts = "All fonts";

    static std::shared_ptr<WebFontBrowserModel> make(std::shared_ptr<GoogleFonts> catalogue, std::shared_ptr<FontFamily> family);
    WebFontBrowserModel(Key, std::shared_ptr<GoogleFonts> catalogue, std::shared_ptr<FontFamily> family);

    /// Loads the catalogue: loading, then loaded (the family's web font attached when it has none and its font
    /// names equal a catalogue family exactly) or failed. "Refresh" runs it again.
    void load();
    bool isLoading() const { return isLoading_; }
    const std::optional<std::string>& loadError() const { return loadError_; }

    const std::string& searchText() const { return searchText_; }
    const std::string& selectedCategory() const { return selectedCategory_; }
    const std::vector<std::string>& categories() const { return categories_; }
    const GoogleFontList& filteredItems() const { return filteredItems_; }
    /// Each change filters the catalogue anew, off the main thread. Only the answer for the text and category
    /// current when it arrives is shown: an earlier search that ends late is dropped.
    void setSearchText(std::string text);
    void setSelectedCategory(std::string category);

    /// The family's web font; choosing one stores it in the family (which takes its name as font names).
    std::shared_ptr<const GoogleFont> selectedFont() const;
    void choose(std::shared_ptr<const GoogleFont> font);

    /// Sent after every change of the state above (on the main thread).
    Platform::PassthroughSubject<void> changed;
    /// How many filter answers were dropped as stale (for tests).
    int droppedFilterResults() const { return droppedFilterResults_; }

    /// The category as titled in the picker: each white-space separated word with its first letter upper case
    /// and the others lower case.
    static std::string categoryTitle(std::string_view category);
    /// "<n> styles".
    static std::string styleCountText(const GoogleFont& font);
    /// The fonts of `category` ("All fonts" for all) whose family contains `search` after full case folding of
    /// both; all of them for an empty search. Order kept.
    static GoogleFontList filter(const GoogleFontList& fonts, std::string_view category, std::string_view search);
    /// The distinct categories in order of first appearance.
    static std::vector<std::string> categoryList(const GoogleFontList& fonts);

private:
    void filterFonts();
    void didChange() { changed.send(); }

    std::shared_ptr<GoogleFonts> catalogue_;
    std::shared_ptr<FontFamily> family_;
    std::string fontName_;
    bool isLoading_ = false;
    std::optional<std::string> loadError_;
    std::string searchText_;
    std::string selectedCategory_ { allFonts };
    std::vector<std::string> categories_;
    GoogleFontList filteredItems_;
    int droppedFilterResults_ = 0;
};

}
