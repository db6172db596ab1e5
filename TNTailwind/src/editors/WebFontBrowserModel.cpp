/*
 * Loads a web font catalogue, narrows it by category and search text, and links a chosen font to a
 * font family. Fetching and filtering run on a thread pool, and their results are applied to the
 * model on the main executor, followed by didChange. Background work gets copies of the inputs and
 * a weak reference to the model, so it neither reads the model's fields nor keeps it alive. load
 * also resets the category and fills the category list; later changes to the search or category go
 * through filterFonts.
 */
#include "TNTailwind/editors/WebFontBrowserModel.h"

#include "TNTailwind/theme/FontFamily.h"

#include <TNZelvoExtensions/CollectionHelpers.h>

#include <Platform/Diagnostics.h>
#include <Platform/MainExecutor.h>
#include <Platform/ThreadPool.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <functional>

namespace TNTailwind {

namespace {

// Runs `work` on the pool and hands its outcome (nothing when it threw) to `done` on the main executor.
template <class T>
void offMainThread(std::function<T()> work, std::function<void(std::optional<T>, std::optional<std::string>)> done)
{
    Platform::ThreadPool::shared().execute([work = std::move(work), done = std::move(done)] {
        std::optional<T> result;
        std::optional<std::string> error;
        try {
            result = work();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        auto main = Platform::installedMainExecutor();
        if (!main) {
            Platform::printLine("Web-font browser: no main executor is installed");
            return;
        }
        // Exactly one of result and error is set here, which lets callers test the result alone to
        // detect failure.
        main->execute([done, result = std::move(result), error = std::move(error)] { done(result, error); });
    });
}

// Case folding is meant for comparison, not display. It goes beyond lowercasing: "Straße" and
// "STRASSE" both fold to "strasse", so either finds the other.
icu::UnicodeString folded(std::string_view text)
{
    auto result = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    result.foldCase(U_FOLD_CASE_DEFAULT);
    return result;
}

}

// load and filterFonts call weak_from_this, which needs an owning shared_ptr. On a model without
// one, the weak reference would be empty and results would be dropped.
std::shared_ptr<WebFontBrowserModel> WebFontBrowserModel::make(std::shared_ptr<GoogleFonts> catalogue, std::shared_ptr<FontFamily> family)
{
    return std::make_shared<WebFontBrowserModel>(Key {}, std::move(catalogue), std::move(family));
}

// fontName_ reads the member family_ because the parameter has already been moved from. This
// relies on family_ being declared before fontName_, since members are initialised in declaration
// order.
WebFontBrowserModel::WebFontBrowserModel(Key, std::shared_ptr<GoogleFonts> catalogue, std::shared_ptr<FontFamily> family)
    : catalogue_(std::move(catalogue))
    , family_(std::move(family))
    , fontName_(family_ ? family_->fontNames() : std::string())
{
}

void WebFontBrowserModel::load()
{
    isLoading_ = true;
    loadError_.reset();
    didChange();
    std::weak_ptr<WebFontBrowserModel> weak = weak_from_this();
    auto catalogue = catalogue_;
    offMainThread<GoogleFontList>([catalogue] { return catalogue->getFonts(); },
        [weak](std::optional<GoogleFontList> fonts, std::optional<std::string> error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!fonts) {
                self->loadError_ = error.value_or("unknown error");
                self->isLoading_ = false;
                self->didChange();
                return;
            }
            // A family without a linked font is matched to the catalogue by its name, exactly and
            // with case. An existing link is not replaced.
            if (self->family_ && !self->family_->googleFont.value() && !self->fontName_.empty()) {
                for (const auto& font : *fonts) {
                    if (font->family == self->fontName_) {
                        self->family_->googleFont = font;
                        break;
                    }
                }
            }
            // The list's own catalogue step: the whole catalogue, its categories, the filter off.
            self->filteredItems_ = *fonts;
            self->categories_ = categoryList(*fonts);
            self->selectedCategory_ = std::string(allFonts);
            self->isLoading_ = false;
            self->didChange();
            // A search typed while the catalogue loaded applies now.
            if (!self->searchText_.empty())
                self->filterFonts();
        });
}

// Listeners are told twice: now, for the new text, and again when the filtered list arrives. Until
// then the former list stays in place.
void WebFontBrowserModel::setSearchText(std::string text)
{
    searchText_ = std::move(text);
    didChange();
    filterFonts();
}

void WebFontBrowserModel::setSelectedCategory(std::string category)
{
    selectedCategory_ = std::move(category);
    didChange();
    filterFonts();
}

// Fetches the catalogue again through getFonts and filters it on the pool. If that fails, the
// error is ignored and the current list remains.
void WebFontBrowserModel::filterFonts()
{
    std::weak_ptr<WebFontBrowserModel> weak = weak_from_this();
    auto catalogue = catalogue_;
    std::string category = selectedCategory_;
    std::string search = searchText_;
    offMainThread<GoogleFontList>([catalogue, category, search] { return filter(catalogue->getFonts(), category, search); },
        [weak, category, search](std::optional<GoogleFontList> fonts, std::optional<std::string>) {
            auto self = weak.lock();
            if (!self || !fonts)
                return;
            // Filter answers may arrive out of order: only the one for what the controls show now is applied.
            if (category != self->selectedCategory_ || search != self->searchText_) {
                ++self->droppedFilterResults_;
                return;
            }
            self->filteredItems_ = std::move(*fonts);
            self->didChange();
        });
}

std::shared_ptr<const GoogleFont> WebFontBrowserModel::selectedFont() const { return family_ ? family_->googleFont.value() : nullptr; }

// A null font removes the link. Without a family nothing changes and listeners are not told.
void WebFontBrowserModel::choose(std::shared_ptr<const GoogleFont> font)
{
    if (!family_)
        return;
    family_->googleFont = std::move(font);
    didChange();
}

// Capitalises the first character after whitespace and lowercases the others. A hyphen does not
// start a word, so "SANS-SERIF" becomes "Sans-serif" and "sans serif" becomes "Sans Serif".
std::string WebFontBrowserModel::categoryTitle(std::string_view category)
{
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(category.data(), int32_t(category.size())));
    icu::UnicodeString result;
    bool wordStart = true;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        // Steps over one or two UTF-16 units, so a surrogate pair is handled as one character.
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            result.append(c);
            wordStart = true;
            continue;
        }
        result.append(wordStart ? u_toupper(c) : u_tolower(c));
        wordStart = false;
    }
    std::string utf8;
    result.toUTF8String(utf8);
    return utf8;
}

std::string WebFontBrowserModel::styleCountText(const GoogleFont& font) { return std::to_string(font.files.size()) + " styles"; }

// A font must pass both tests: an exact category match, unless allFonts is selected, and the
// search text anywhere in its family name, ignoring case. Catalogue order is kept.
GoogleFontList WebFontBrowserModel::filter(const GoogleFontList& fonts, std::string_view category, std::string_view search)
{
    const bool everyCategory = category == allFonts;
    const icu::UnicodeString needle = folded(search);
    GoogleFontList result;
    for (const auto& font : fonts) {
        if (!everyCategory && font->category != category)
            continue;
        if (!search.empty() && folded(font->family).indexOf(needle) < 0)
            continue;
        result.push_back(font);
    }
    return result;
}

std::vector<std::string> WebFontBrowserModel::categoryList(const GoogleFontList& fonts)
{
    std::vector<std::string> categories;
    categories.reserve(fonts.size());
    for (const auto& font : fonts)
        categories.push_back(font->category);
    return TNZelvoExtensions::distinct(categories);
}

}
