// The page's `editor` object: the functions the host calls, over the editor component. The host hears of
// every change of the text through its bridge ("updateText"), except the changes it made itself.
import * as monaco from "monaco-editor/editor/editor.api.js";
import "monaco-editor/features/register.all.js";
import "monaco-editor/languages/definitions/html/register.js";
import "monaco-editor/languages/definitions/css/register.js";
import "monaco-editor/languages/definitions/scss/register.js";
import "monaco-editor/languages/definitions/javascript/register.js";
import "monaco-editor/languages/definitions/markdown/register.js";

self.MonacoEnvironment = {
    getWorker: () => new Worker("editor.worker.js"),
};

let settingContent = false;
let dropCursor = null;

function post(text) {
    if (window.zelvoHost)
        window.zelvoHost.updateText(text);
}

function positionAt(editor, x, y) {
    const target = editor.getTargetAtClientPoint(x, y);
    if (target && target.position)
        return target.position;
    const model = editor.getModel();
    const line = model.getLineCount();
    return new monaco.Position(line, model.getLineMaxColumn(line));
}

function insertAt(editor, range, text) {
    editor.executeEdits("host", [{ range, text, forceMoveMarkers: true }]);
    editor.focus();
}

window.monaco = monaco;
window.editor = {
    editor: null,

    create(options) {
        this.editor = monaco.editor.create(document.getElementById("container"), options);
        this.editor.onDidChangeModelContent(() => {
            if (!settingContent)
                post(this.editor.getValue());
        });
    },

    setContent({ text, language, wordWrap }) {
        settingContent = true;
        try {
            monaco.editor.setModelLanguage(this.editor.getModel(), language || "plaintext");
            this.editor.setValue(text);
            this.editor.updateOptions({ wordWrap });
        } finally {
            settingContent = false;
        }
    },

    updateOptions({ readOnly }) {
        this.editor.updateOptions({ readOnly });
    },

    getScrollPosition() {
        return { top: this.editor.getScrollTop(), left: this.editor.getScrollLeft() };
    },

    setScrollPosition({ top, left }) {
        this.editor.setScrollPosition({ scrollTop: top, scrollLeft: left });
    },

    insertTextAtCursor({ text }) {
        insertAt(this.editor, this.editor.getSelection(), text);
    },

    insertTextAtPoint({ text, x, y }) {
        this.hideDropCursor();
        const position = positionAt(this.editor, x, y);
        insertAt(this.editor, monaco.Range.fromPositions(position), text);
    },

    showDropCursorAtPoint({ x, y }) {
        const position = positionAt(this.editor, x, y);
        const decorations = [{ range: monaco.Range.fromPositions(position), options: { beforeContentClassName: "zelvo-drop-cursor" } }];
        if (dropCursor)
            dropCursor.set(decorations);
        else
            dropCursor = this.editor.createDecorationsCollection(decorations);
    },

    hideDropCursor() {
        if (dropCursor)
            dropCursor.clear();
    },
};
