#pragma once

// The records of the older application's project files. Every "Contents.plist" of a legacy package is one
// envelope; the typed records it carries are nested in `Sandwich` and declared in their own headers.

namespace Platform::plist {
class Decoder;
}

namespace TNProjectConverter {

struct Sandwich {
    struct PageAttributesDict;
    struct PhotoAlbumDict;
    struct PhotoData;
    struct CustomAlbum;
    struct PhotoAlbumImage;
};

}
