/*
 * Picks one image out of a list for a given width and returns a copy of it, or nothing when none
 * fits.
 */
#include "TNElement/ImageSelection.h"

#include <algorithm>

namespace TNElement {

std::optional<Platform::Image> imageForSize(const std::vector<Platform::Image>& images, double size)
{
    // Pointers into the caller's list, so sorting moves no images.
    std::vector<const Platform::Image*> wideEnough;
    for (const auto& image : images) {
        if (double(image.pixelWidth()) >= size)
            wideEnough.push_back(&image);
    }
    std::stable_sort(wideEnough.begin(), wideEnough.end(), [](const Platform::Image* a, const Platform::Image* b) { return a->size().width > b->size().width; });
    if (wideEnough.empty())
        return std::nullopt;
    return *wideEnough.front();
}

std::optional<Platform::Image> imageForExactSize(const std::vector<Platform::Image>& images, double size)
{
    for (const auto& image : images) {
        // Compared without tolerance, so 15.5 does not match 16; the first match wins.
        if (image.size().width == size)
            return image;
    }
    return std::nullopt;
}

}
