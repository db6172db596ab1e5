#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplatesFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Every template of the sample source pack compiles with the team's transpiler.
TEST(SamplePack, EveryTemplateCompiles)
{
    const fs::path pack = fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack";
    std::vector<std::shared_ptr<TNElement::Dev::TemplateFile>> files;
    for (const auto& element : fs::directory_iterator(pack / "components")) {
        if (!element.is_directory() || !fs::exists(element.path() / "templates"))
            continue;
        const bool isShared = element.path().filename() == "shared";
        auto folder = TNElement::Dev::TemplatesFolder::make(Platform::URL::fileURL(element.path() / "templates"),
            isShared ? TNElement::Dev::TemplatesFolder::Layout::shared : TNElement::Dev::TemplatesFolder::Layout::element);
        for (const auto& list : { folder->templates(), folder->includes(), folder->backendTemplates() })
            files.insert(files.end(), list.begin(), list.end());
    }
    EXPECT_GE(files.size(), 8u);
    for (const auto& file : files) {
        EXPECT_FALSE(file->error()) << file->url().path();
        EXPECT_NO_THROW(file->compiledTemplate()) << file->url().path();
    }

    auto hooks = TNElement::Dev::Shared::Hooks::make(Platform::URL::fileURL(pack / "components/shared/hooks"));
    ASSERT_TRUE(hooks->cachedJS());
    EXPECT_NE(hooks->cachedJS()->find(";\n\nfunction sampleLabel"), std::string::npos);
}
