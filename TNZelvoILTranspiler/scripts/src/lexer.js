// Tokens of the template language. Outside tags everything is plain text; a tag opens with "{{", and the
// character right after the braces tells the tag's kind, so that a highlighter needs no parse to colour it:
// "{{#" opens a block, "{{/" closes one, "{{else" continues a condition, "{{>" places a component or
// another command, and a bare "{{" outputs an expression.
import moo from "moo";

const name = /[A-Za-z_][A-Za-z0-9_]*(?:(?:\.|::)[A-Za-z0-9_]+)*/;

function unquote(text) {
    return text.slice(1, -1).replace(/\\(.)/g, (_, character) => ({ n: "\n", t: "\t" }[character] ?? character));
}

const base = moo.states({
    main: {
        escape: { match: "\\{{", value: () => "{{" },
        elseOpen: { match: /\{\{[ \t]*else(?![A-Za-z0-9_.:])/, push: "tag" },
        blockOpen: { match: "{{#", push: "tag" },
        blockClose: { match: "{{/", push: "tag" },
        commandOpen: { match: "{{>", push: "tag" },
        open: { match: "{{", push: "tag" },
        // Runs of ordinary characters are taken whole, so a long text costs the regular expression engine no
        // backtracking state per character.
        text: { match: /(?:[^{\\]+|\{(?!\{)|\\(?!\{\{))+/, lineBreaks: true },
    },
    tag: {
        ws: { match: /[ \t\r\n]+/, lineBreaks: true },
        close: { match: "}}", pop: 1 },
        string: { match: /"(?:\\[^\n]|[^"\\\n])*"|'(?:\\[^\n]|[^'\\\n])*'/, value: unquote },
        number: /[0-9]+(?:\.[0-9]+)?/,
        mode: { match: /@[A-Za-z_][A-Za-z0-9_]*/, value: (text) => text.slice(1) },
        name: { match: name, type: moo.keywords({ bool: ["true", "false"] }) },
        operator: ["||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "+=", "<", ">", "+", "-", "*", "/", "!", "~", "|",
            "(", ")", "[", "]", "=", ","],
    },
});

// The parser sees no blanks inside tags; every token keeps its offset for the source positions.
export const lexer = {
    reset(chunk, info) {
        base.reset(chunk, info);
    },
    next() {
        let token;
        do {
            token = base.next();
        } while (token && token.type === "ws");
        return token;
    },
    save() {
        return base.save();
    },
    formatError(token, message) {
        return base.formatError(token, message);
    },
    has(type) {
        return base.has(type);
    },
};
