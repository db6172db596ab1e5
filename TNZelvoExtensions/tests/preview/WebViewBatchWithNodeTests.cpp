// The canvas that applies batches is JavaScript: Node's JSON.parse must read what json() writes, with
// every kind's data in the shape the canvas expects.
#include "TNZelvoExtensions/WebViewBatch.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace TNZelvoExtensions;
using Batch = WebViewBatch;

namespace {

// Reads each batch file named on the command line, parses it, parses the wrapper strings again and
// checks every operation's data against the shape of its kind. Prints one line per batch.
constexpr const char* canvasScript = R"JS(
const fs = require('fs');
const isMap = (v, values) => v !== null && typeof v === 'object' && !Array.isArray(v) && Object.values(v).every(values);
const str = (v) => typeof v === 'string';
const keyed = (values) => (d) => isMap(d, values) && Object.keys(d).length === 1;
const tmpl = (t) => isMap(t, str) && ['type', 'scope', 'content'].every((k) => str(t[k]));
const dropzone = (z) => typeof z.title === 'string' && typeof z.horizontal === 'boolean' && typeof z.showAddButton === 'boolean'
  && (z.baseIdentifier === undefined || str(z.baseIdentifier)) && (z.loopIndexPath === undefined || z.loopIndexPath.every(Number.isInteger));
const shapes = {
  updatePage: (d) => str(d.identifier) && str(d.rootElementId),
  updateContainerItems: (d) => isMap(d, (l) => Array.isArray(l) && l.every(str)),
  updatePageLibraries: (d) => isMap(d, (m) => isMap(m, str)),
  updatePageTemplates: (d) => isMap(d, tmpl),
  updatePackTemplates: (d) => isMap(d, (l) => Array.isArray(l) && l.every(tmpl)),
  updateTheme: (d) => ['color', 'font', 'textSize', 'pagePaths', 'resourcePaths'].every((k) => isMap(d[k], str)),
  updateFontImports: str, updateText: str, setLanguage: str, setDirection: str, updatePageBackground: str,
  updateElementTitle: keyed(str), updateElementDisplayMode: keyed(str),
  updateElementHTML: keyed(str), updateElementCSS: keyed(str), updateElementJS: keyed(str),
  updateElementGlobalId: keyed(str), updateElementGlobalNodeId: keyed(str),
  updatePortalBegin: keyed(str), updatePortalEnd: keyed(str),
  updateElementDropzones: keyed((m) => isMap(m, dropzone)),
  updateElementResourceAccepts: keyed((m) => isMap(m, str) && Object.keys(m).length > 0),
  updatePortalOnceBegin: keyed((m) => isMap(m, str)), updatePortalOnceEnd: keyed((m) => isMap(m, str)),
  updateElementWrapper: (d) => d === null || (str(d) && keyed((m) => isMap(m, () => true))(JSON.parse(d))),
  updateTailwindCSS: (d) => str(d.css),
  selectNodes: (d) => Array.isArray(d) && d.every(str),
  removeNodes: (d) => Array.isArray(d) && d.every((r) => str(r.nodeId) && (r.parentNodeId === undefined || str(r.parentNodeId))),
  setScrollPosition: (d) => typeof d === 'number' && Number.isFinite(d),
};
for (const name of ['HTML', 'CSS', 'JS', 'Dropzones', 'Wrapper', 'GlobalId', 'GlobalNodeId', 'ResourceAccepts']) shapes['removeElement' + name] = str;
for (const name of ['Begin', 'End', 'OnceBegin', 'OnceEnd']) shapes['removePortal' + name] = str;
for (const file of process.argv.slice(2)) {
  const operations = JSON.parse(fs.readFileSync(file, 'utf8'));
  const kinds = new Set();
  for (const op of operations) {
    kinds.add(op.kind);
    if (op.kind === 'clearAllData' || op.kind === 'restoreScrollPosition') {
      if (Object.keys(op).length !== 1) throw new Error(`${op.kind} carries more than its kind`);
      continue;
    }
    const shape = shapes[op.kind];
    if (!shape) throw new Error(`unknown kind ${op.kind}`);
    if (!('data' in op) || !shape(op.data)) throw new Error(`${op.kind}: unexpected data ${JSON.stringify(op.data)}`);
  }
  console.log(`${operations.length} ${kinds.size}`);
}
)JS";

// Builds an element for either form of the operations. Without full, four of the fourteen are
// updates (title, display mode, HTML and dropzones) and the other ten are removals; with full, all
// fourteen are updates. One element of each sort therefore yields 14 + 10 = 24 distinct kinds.
Batch::ElementContent element(int index, bool full)
{
    Batch::ElementContent element;
    element.nodeId = "node-" + std::to_string(index);
    element.title = "Card " + std::to_string(index);
    element.displayMode = "visible";
    // Quotes, a line break and a character outside the basic plane must survive the writer's
    // escaping and JSON.parse.
    element.html = "<div class=\"p-4\">\"quoted\" \xF0\x9F\x98\x80 line\nbreak</div>";
    // One optional member is unset and one is set, so the script's dropzone check meets both a
    // missing key and an array of integers.
    element.dropzones = { { "main", DropzoneMeta { "Main", false, true, std::nullopt, std::vector<std::int64_t> { 1 } } } };
    if (full) {
        element.css = ".a{}";
        element.js = "console.log('</script>')";
        element.wrapper = Platform::AnyValue::Dictionary { { "tag", std::string("section") }, { "args", Platform::AnyValue::Array { std::int64_t(1), 2.5, true } } };
        element.globalId = "g";
        element.globalNodeId = "gn";
        // Must not be empty: an empty map would be sent as a removal, and the script demands at
        // least one entry in the update form.
        element.resourceAccepts = std::map<std::string, std::string> { { "image", "image/*" } };
        element.bodyStart = "<i>";
        element.bodyEnd = "</i>";
        element.bodyStartIncludeOnce = std::map<std::string, std::string> { { "lib", "<script></script>" } };
        // Empty on purpose. This kind keeps its update form with an empty map, which the script
        // accepts.
        element.bodyEndIncludeOnce = std::map<std::string, std::string> {};
    }
    return element;
}

}

TEST(WebViewBatchWithNode, CanvasScriptReadsEveryKind)
{
    // The shell's own lookup decides, so a machine without Node skips the test and does not report
    // a failure.
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not on PATH";
    TestSupport::ScratchFolder folder;

    Batch pageLoad;
    pageLoad.clearAllData();
    pageLoad.updatePage({ "page", "root" });
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        // Even numbers are full and odd ones are not, so the batch holds 25 elements of each sort
        // and both the update and the remove kinds appear in it.
        pageLoad.updateElementContent(element(i, i % 2 == 0));
        ids.push_back("node-" + std::to_string(i));
    }
    pageLoad.updateContainerItems({ { "root", ids } });
    pageLoad.updateTailwindCSS(".p-4{padding:1rem}");
    pageLoad.restoreScrollPosition();

    Batch edit;
    // Stands for the change of a single element after a load. Being full, it brings fourteen
    // update kinds and no removals.
    edit.updateElementContent(element(7, true));
    edit.updateContainerItems({ { "root", ids } });
    edit.updateTailwindCSS(".p-4{padding:1rem}");
    edit.selectNodes({ "node-7" });

    Batch everyKind;
    everyKind.updatePage({ "page", "root" });
    everyKind.updateContainerItems({ { "root", { "a" } } });
    everyKind.updatePageLibraries({ { "a", { { "fontawesome", "/fa.css" } } } });
    everyKind.updatePageTemplates({ { "a", { "html", "pageStart", "<meta>" } } });
    everyKind.updatePackTemplates({ { "pack", { { "html", "bodyEnd", "" } } } });
    // Four of the five mappings are empty, yet the script requires all five members to be present
    // as objects.
    everyKind.updateTheme(TNValueMappings({ { "c", "brand" } }, {}, {}, {}, {}));
    everyKind.fontImports("<link>");
    everyKind.updateElementContent(element(1, true));
    everyKind.updateElementContent(element(2, false));
    auto nan = element(3, false);
    // Leads to a wrapper operation with null data, which the script has to accept next to the
    // usual JSON string.
    nan.wrapper = Platform::AnyValue::Dictionary { { "x", std::nan("") } };
    everyKind.updateElementContent(nan);
    everyKind.updateTailwindCSS("");
    everyKind.updateText("t");
    everyKind.selectNodes({ "a", "a" });
    // One removal without and one with a parent. The script takes a missing parentNodeId but would
    // reject null.
    everyKind.removeNodes({ { "a", std::nullopt }, { "b", "p" } });
    everyKind.setLanguageCode("en");
    everyKind.setLanguageDirection("ltr");
    everyKind.updatePageBackground("#000");
    everyKind.setScrollPosition({ 0, 480 });
    // Placed after other operations to show that it does not empty the queue; the total of 59
    // below only comes out if everything before it is still there.
    everyKind.clearAllData();
    everyKind.restoreScrollPosition();

    std::string command = "node " + folder.write("canvas.js", canvasScript).string();
    // The files are appended in this order, and the script prints its lines in the same order. The
    // names decay to const char*, so the three pairs have one type although the literals differ in
    // length.
    for (const auto& [name, batch] : { std::pair { "load.json", &pageLoad }, std::pair { "edit.json", &edit }, std::pair { "every.json", &everyKind } })
        command += " " + folder.write(name, batch->json()).string();
    // Error output goes into the same file, so the message of an exception thrown in the script
    // appears in the failed assertion.
    command += " > " + (folder / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    // Read before the status is checked, because the assertion prints it.
    std::string out = TestSupport::readFile(folder / "out.txt");
    ASSERT_EQ(status, 0) << out;
    // Operations and distinct kinds per batch: the page load, the edit, and every one of the 31 cases in
    // update and remove forms where they have both.
    EXPECT_EQ(out, "705 29\n17 17\n59 41\n");
}
