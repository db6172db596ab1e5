// The bundled CSS processor run through its host in JavaScriptCore.
#include "TranspilerTests.h"

#include <TNZelvoILTranspiler/TNCSS.h>
#include <TNZelvoILTranspiler/TNCSSError.h>
#include <TNZelvoILTranspiler/TNCSSOperation.h>
#include <TNZelvoILTranspiler/TNCSSResult.h>

using namespace TNZelvoILTranspiler;
using namespace TranspilerTests;

namespace {

// Waits for the operation before reading it, because an unfinished operation reports neither CSS
// nor an error.
TNCSSResult process(const std::string& source)
{
    std::shared_ptr<TNCSSOperationResult> operation = TNCSS::process(source);
    operation->waitUntilFinished();
    return operation->result();
}

}

TEST(CSSProcessorScript, UnfoldsNestingAndAddsVendorPrefixes)
{
    TNCSSResult result = process(".card {\n  color: red;\n  &:hover { color: blue; }\n  .title { user-select: none; }\n}\n");
    ASSERT_TRUE(result.css) << messageOf<TNCSSError>(result.error);
    // Nested rules move out behind the closing brace of .card but keep their indentation. The & is
    // replaced by the parent selector, while .title, which has no &, becomes a descendant of it.
    EXPECT_EQ(*result.css, ".card {\n  color: red;\n}\n  .card:hover { color: blue; }\n  .card .title { -webkit-user-select: none; -moz-user-select: none; user-select: none; }\n");
}

TEST(CSSProcessorScript, ReportsBrokenCSSWithItsPosition)
{
    TNCSSResult result = process(".a {\n  color: red;\n");
    EXPECT_FALSE(result.css);
    // 1:1 is where the unclosed rule starts, not the end of the input where the missing brace is
    // noticed.
    EXPECT_NE(messageOf<TNCSSError>(result.error).find("input.css:1:1: Unclosed block"), std::string::npos) << messageOf<TNCSSError>(result.error);
}
