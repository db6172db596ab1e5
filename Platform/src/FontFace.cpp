/*
 * Makes a face from the first descriptor found in font data, reading the data before moving it.
 */
#include "Platform/FontFace.h"

namespace Platform {

std::optional<FontFace> FontFace::make(Data data, double pointSize)
{
    std::vector<FontDescriptor> faces = FontDescriptor::fromData(data);
    if (faces.empty())
        return std::nullopt;
    return FontFace(std::make_shared<const Data>(std::move(data)), std::move(faces.front()), pointSize);
}

}
