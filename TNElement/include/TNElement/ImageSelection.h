#pragma once

#include <Platform/Image.h>

#include <optional>
#include <vector>

// Picking, from the renditions of one picture in several sizes, the one to show at a size.
namespace TNElement {

/// Of the images at least `size` pixels wide (an empty image counts as 0), the widest in points; images
/// of equal point width keep their list order. Absent when none is wide enough.
std::optional<Platform::Image> imageForSize(const std::vector<Platform::Image>& images, double size);

/// The first image exactly `size` points wide; absent when there is none.
std::optional<Platform::Image> imageForExactSize(const std::vector<Platform::Image>& images, double size);

}
