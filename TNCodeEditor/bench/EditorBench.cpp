// The editor page's message paths with a 200 KB template: a change travelling from the page to the delegate,
// a setContent from the host until the page has applied it, and page load until the first content is shown.
// Each beside the same through a bare page without the editor component (the tests' recording page).
// Run under an X server with the GPU off, as the page tests do:
//   xvfb-run -a build/release/bin/TNCodeEditor_bench
#include "TNCodeEditor/EditorScheme.h"
#include "TNCodeEditor/MonacoViewControllerDelegate.h"
#include "TNCodeEditor/TNCodeEditorVC.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>

#include <cstdlib>
#include <memory>

using namespace TNCodeEditor;

namespace {

class CountingDelegate : public MonacoViewControllerDelegate {
public:
    int changes = 0;
    size_t lastSize = 0;
    std::string monacoViewReadText(TNCodeEditorVC&) override { return {}; }
    std::optional<SyntaxHighlight> monacoViewGetSyntax(TNCodeEditorVC&) override { return SyntaxHighlight::zelvoHTML(); }
    bool monacoViewGetMinimap(TNCodeEditorVC&) override { return true; }
    bool monacoViewGetScrollbar(TNCodeEditorVC&) override { return true; }
    bool monacoViewGetSmoothCursor(TNCodeEditorVC&) override { return false; }
    CursorBlink monacoViewGetCursorBlink(TNCodeEditorVC&) override { return CursorBlink::blink; }
    int monacoViewGetFontSize(TNCodeEditorVC&) override { return 12; }
    void monacoViewTextDidChange(TNCodeEditorVC&, const std::string& text) override
    {
        ++changes;
        lastSize = text.size();
    }
    std::optional<std::string> monacoViewPathForResourceId(TNCodeEditorVC&, const std::string&) override { return std::nullopt; }
};

const std::string& bigTemplate()
{
    static const std::string text = [] {
        const std::string line = "<li class=\"{{ classes }}\">{{#if @edit}}{{> text title default=\"Hi\" }}{{else}}{{ body | encodeHTML }}{{/if}}</li>\n";
        std::string result;
        while (result.size() < 200 * 1024)
            result += line;
        return result;
    }();
    return text;
}

bool spin(const std::function<bool()>& done, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Waits until everything sent before has been applied: calls run in order and their outcomes come back in order.
bool settle(TNCodeEditorVC& editor)
{
    bool done = false;
    editor.getScrollPosition([&](Platform::Point) { done = true; });
    return spin([&] { return done; });
}

enum class Page { monaco, bare };

struct Editor {
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::unique_ptr<TNCodeEditorVC> editor;
};

std::unique_ptr<Editor> makeEditor(Page page, bool withText)
{
    if (page == Page::bare)
        setenv("ZELVO_RESOURCES_TNCODEEDITOR", ZELVO_SOURCE_DIR "/TNCodeEditor/webtests/fixtures/recording", 1);
    auto made = std::make_unique<Editor>();
    made->editor = std::make_unique<TNCodeEditorVC>();
    unsetenv("ZELVO_RESOURCES_TNCODEEDITOR");
    made->editor->setDelegate(made->delegate);
    made->editor->resize(800, 600);
    made->editor->show();
    if (withText)
        made->editor->updateText(bigTemplate(), "zelvoHTML", false);
    return made;
}

Editor& loaded(Page page)
{
    static std::unique_ptr<Editor> editors[2];
    auto& slot = editors[page == Page::monaco ? 0 : 1];
    if (!slot) {
        slot = makeEditor(page, true);
        spin([&] { return slot->editor->webViewHasLoaded(); });
        spin([&] { return settle(*slot->editor); });
    }
    return *slot;
}

void BM_ChangeToDelegate(benchmark::State& state, Page page)
{
    auto& editor = loaded(page);
    // In the editor, one typed character; in the bare page, the same full text posted as it stands.
    std::string change = page == Page::monaco
        ? "window.editor.editor.executeEdits('bench', [{range: new monaco.Range(1, 1, 1, 1), text: 'x'}]); true"
        : "window.big = window.big || 'x'.repeat(" + std::to_string(bigTemplate().size()) + "); window.zelvoHost.updateText(window.big); true";
    for (auto _ : state) {
        int before = editor.delegate->changes;
        editor.editor->webView()->page()->runJavaScript(QString::fromStdString(change));
        if (!spin([&] { return editor.delegate->changes > before; }))
            state.SkipWithError("no change message");
    }
    state.counters["bytes"] = static_cast<double>(editor.delegate->lastSize);
}

void BM_SetContentAcknowledged(benchmark::State& state, Page page)
{
    auto& editor = loaded(page);
    int round = 0;
    for (auto _ : state) {
        // A different text each round, so the editor cannot skip an unchanged value.
        editor.editor->updateText(bigTemplate() + std::to_string(round++), "zelvoHTML", false);
        if (!settle(*editor.editor))
            state.SkipWithError("not acknowledged");
    }
}

void BM_LoadToFirstSetContent(benchmark::State& state, Page page)
{
    for (auto _ : state) {
        state.PauseTiming();
        loaded(page); // the profile's first start stays out of the figure
        state.ResumeTiming();
        auto made = makeEditor(page, true);
        if (!spin([&] { return made->editor->webViewHasLoaded(); }) || !settle(*made->editor)) {
            state.SkipWithError("no load");
            break;
        }
        state.PauseTiming();
        made.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

}

BENCHMARK_CAPTURE(BM_ChangeToDelegate, Monaco, Page::monaco)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(2)->MinTime(3);
BENCHMARK_CAPTURE(BM_ChangeToDelegate, BarePage, Page::bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SetContentAcknowledged, Monaco, Page::monaco)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(2)->MinTime(3);
BENCHMARK_CAPTURE(BM_SetContentAcknowledged, BarePage, Page::bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadToFirstSetContent, Monaco, Page::monaco)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_LoadToFirstSetContent, BarePage, Page::bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv)
{
    // As in the page tests: CI-like machines run as root (no sandbox) and without a GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing", 0);
    registerEditorScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int qtArgc = 1;
    static char name[] = "bench";
    static char* qtArgv[] = { name, nullptr };
    QApplication application(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
