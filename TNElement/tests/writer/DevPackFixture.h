#pragma once

// The dev pack of fixtures/dev-pack copied into a scratch folder, with its pictures made here: the card's
// "icon.pdf" and banner layer, the hero's "paletteIcon.pdf", the theme's "icon.png" and the shop project's
// thumbnail. The blog project has no thumbnail on purpose.

#include "../reader/PackFixture.h"

#include <TestSupport/Files.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace TNElementTests {

inline const std::filesystem::path devPackFixture = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNElement/tests/writer/fixtures/dev-pack";

/// A one-page PDF whose page carries `label` as a comment, so two icons differ.
inline std::string onePagePDF(const std::string& label)
{
    std::vector<std::string> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 16 16] >> % " + label,
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline void writeBytes(const std::filesystem::path& path, const Platform::Data& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// Copies the fixture into `scratch` and adds its pictures; gives the dev pack's folder.
inline std::filesystem::path makeDevPack(const TestSupport::ScratchFolder& scratch)
{
    auto folder = scratch / "dev-pack";
    std::filesystem::copy(devPackFixture, folder, std::filesystem::copy_options::recursive);
    writeBytes(folder / "components/card/icon.pdf", Platform::dataFromString(onePagePDF("card")));
    writeBytes(folder / "components/card/bannerLayer-blue-500.png", pngPixel());
    writeBytes(folder / "components/hero/paletteIcon.pdf", Platform::dataFromString(onePagePDF("hero palette")));
    writeBytes(folder / "themes/ocean/icon.png", pngPixel());
    writeBytes(folder / "projects/shop.png", pngPixel());
    return folder;
}

}
