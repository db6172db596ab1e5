/*
 * Pins down which dropzone identifiers an outline lists, the JSON form of dropzone metadata, and
 * how export modes and collection operations hold their values. Literal inputs go in and whole
 * results are compared. The JSON cases run through the shared helpers, which write sorted keys and
 * turn a decode error into a value, so expected texts follow the alphabet and not the field order.
 */
#include "TNZelvoExtensions/DropzoneMeta.h"
#include "TNZelvoExtensions/OutlineViewableDropzones.h"
#include "TNZelvoExtensions/TNExportMode.h"
#include "TNZelvoExtensions/UpdateCollectionOperation.h"

#include "JSONTesting.h"

using namespace TNZelvoExtensions;
using Platform::DecodingError;
using Persisted = OutlineViewableDropzones::PersistedDropzone;

TEST(Dropzones, OutlineIdentifiers)
{
    struct Row {
        const char* name;
        std::set<std::string> feedback;
        std::vector<std::string> statics;
        std::vector<Persisted> persisted;
        std::vector<std::string> expected;
    };
    // The persisted list sets order and repeats, while the reported or static ids filter it: B, A,
    // Z against persisted A, B gives A, B. In the fallback row X matches nothing, so entries that
    // contain the separator and carry a true flag are taken: L1__index__1 fails on the flag, C on
    // the separator.
    const Row rows[] = {
        { "static ids when the render reported none", {}, { "A" }, { { "A", false }, { "B", true } }, { "A" } },
        { "reported ids win over static ones", { "B" }, { "A" }, { { "A", false }, { "B", true } }, { "B" } },
        { "loop dropzones with children as the fallback", { "X" }, {},
            { { "L0__index__0", true }, { "L1__index__1", false }, { "C", true } }, { "L0__index__0" } },
        { "nothing at all", {}, {}, { { "C", true } }, {} },
        { "repeats kept", { "D" }, {}, { { "D", false }, { "E", true }, { "D", true } }, { "D", "D" } },
        { "persisted order, unpersisted ids dropped", { "B", "A", "Z" }, {}, { { "A", false }, { "B", false } }, { "A", "B" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(OutlineViewableDropzones::identifiers(row.feedback, row.statics, row.persisted), row.expected) << row.name;
    EXPECT_EQ(OutlineViewableDropzones::indexSeparator, "__index__");
}

TEST(Dropzones, MetaJSON)
{
    DropzoneMeta plain { "Content", true, false, std::nullopt, std::nullopt };
    EXPECT_EQ(encodeJSON(plain), R"({"horizontal":true,"showAddButton":false,"title":"Content"})");
    EXPECT_EQ(decodeJSON<DropzoneMeta>(encodeJSON(plain)), plain);
    // A null loopIndexPath reads as absent, and the unknown key x is ignored.
    EXPECT_EQ(decodeJSON<DropzoneMeta>(R"({"title":"Content","horizontal":true,"showAddButton":false,"loopIndexPath":null,"x":1})"), plain);

    DropzoneMeta looped { "Card", false, true, "card", std::vector<std::int64_t> { 2, 0 } };
    EXPECT_EQ(encodeJSON(looped), R"({"baseIdentifier":"card","horizontal":false,"loopIndexPath":[2,0],"showAddButton":true,"title":"Card"})");
    EXPECT_EQ(decodeJSON<DropzoneMeta>(encodeJSON(looped)), looped);

    DropzoneMeta emptyPath = plain;
    emptyPath.loopIndexPath = std::vector<std::int64_t> {};
    // An empty path is a different value from an absent one, so the optional must not be folded
    // into an empty vector.
    EXPECT_NE(emptyPath, plain);

    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // The number 1.5 is not cut to an integer, and the error path names the exact array element.
    const Row rows[] = {
        { R"({"title":"a","horizontal":true})", DecodingError::Kind::keyNotFound, "showAddButton" },
        { R"({"title":"a","horizontal":"yes","showAddButton":true})", DecodingError::Kind::typeMismatch, "horizontal" },
        { R"({"title":"a","horizontal":true,"showAddButton":true,"loopIndexPath":[1,1.5]})", DecodingError::Kind::typeMismatch,
            "loopIndexPath[1]" },
    };
    for (const auto& row : rows) {
        auto error = decodingError<DropzoneMeta>(row.json);
        // Leaves the test before the dereferences below if the text decoded and the optional is
        // empty.
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
}

TEST(Dropzones, ExportModeAndCollectionOperations)
{
    EXPECT_EQ(TNExportMode::fromRawValue(4), std::nullopt);
    EXPECT_EQ(TNExportMode::fromRawValue(-1), std::nullopt);
    ASSERT_EQ(TNExportMode::fromRawValue(3), TNExportMode::search);
    EXPECT_EQ(TNExportMode::fromRawValue(3)->stringValue(), "search");
    EXPECT_EQ(TNExportMode(TNExportMode::preview).rawValue(), 1);

    UpdateCollectionOperation insert { UpdateCollectionOperation::Insert { "items", 2, std::string("new") } };
    // The item was stored as std::string on purpose: any_cast needs the exact stored type, and a
    // bare literal would sit in the std::any as const char*.
    const auto& payload = std::get<UpdateCollectionOperation::Insert>(insert.value);
    EXPECT_EQ(payload.collectionId, "items");
    EXPECT_EQ(std::any_cast<std::string>(payload.dataItem), "new");
}
