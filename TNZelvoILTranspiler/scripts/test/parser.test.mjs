// The one-pass reader against the chart parser of grammar.ne: the same syntax tree for every template the
// grammar reads, and a refusal (so the chart parser writes the message) for every template it does not.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import test from "node:test";
import vm from "node:vm";

const here = path.dirname(new URL(import.meta.url).pathname);
const sources = process.env.ZELVO_SCRIPT_SOURCES;
const root = process.env.ZELVO_SOURCE_DIR;
const esbuild = createRequire(path.join(here, "..", "package.json"))("esbuild");

// Both readers from the generated sources, bundled as the build bundles the compiler.
const bundle = esbuild.buildSync({
    stdin: {
        contents: `import { chartParse } from "zelvo-src/compile.js"; import { readTemplate } from "zelvo-src/parser.js";
                   globalThis.readers = { chartParse, readTemplate };`,
        resolveDir: sources,
    },
    bundle: true,
    format: "iife",
    write: false,
    nodePaths: [path.join(here, "..", "node_modules")],
    alias: { "zelvo-src": sources },
    logLevel: "silent",
}).outputFiles[0].text;
const context = {};
vm.runInNewContext(bundle, context);
const { chartParse, readTemplate } = context.readers;

function agree(source) {
    let expected = null;
    try {
        expected = JSON.stringify(chartParse(source));
    } catch {
        expected = null;
    }
    const read = readTemplate(source);
    assert.equal(read === null ? null : JSON.stringify(read), expected, source);
}

test("every template of the corpus and the reference reads to the chart parser's tree", () => {
    const corpus = path.join(root, "TNZelvoILTranspiler", "tests", "corpus");
    let count = 0;
    for (const name of fs.readdirSync(corpus)) {
        const file = path.join(corpus, name, "template.html");
        if (fs.existsSync(file)) {
            agree(fs.readFileSync(file, "utf8"));
            ++count;
        }
    }
    assert.ok(count > 10);
    const reference = fs.readFileSync(path.join(root, "docs", "template-language.md"), "utf8");
    for (const [, block] of reference.matchAll(/```(?:html|handlebars|template)?\n([\s\S]*?)```/g))
        agree(block);
});

test("hand-picked templates, read or refused alike", () => {
    const rows = [
        "", "plain", "\\{{ not a tag", "{{ a }}", "{{ a b c=1 d+=\"x\" e=true f=g }}", "{{ -1 }}", "{{ 1 - -2 }}", "{{ a -1 }}",
        "{{ !a[0] }}", "{{ *a[0] }}", "{{ **a }}", "{{ a[0][1] }}", "{{ (a | f) ~ b }}", "{{ a | f(\"x\") | g }}", "{{ a ~ b ~ c || d }}",
        "{{ a '|' b }}", "{{ a \"+\" b }}", "{{ @edit && !@publish }}", "{{ a < b <= c >> d }}",
        "{{#if a}}x{{else if b}}y{{else}}z{{/if}}", "{{#if a}}{{else}}{{else if b}}{{/if}}", "{{#if a}}{{else}}{{else}}{{/if}}",
        "{{#if a}}x", "{{/if}}", "{{else}}", "{{#each x in xs}}{{ x }}{{/each}}", "{{#each x of xs}}{{/each}}",
        "{{#each x in xs}}{{else}}{{/each}}", "{{#repeat 3}}r{{/repeat}}", "{{#repeat n}}r{{/repeat}}", "{{#repeat \"3\"}}{{/repeat}}",
        "{{#template 'card'}}{{/template}}", "{{#portal headEnd a=1 b}}p{{/portal}}", "{{#if a}}{{/each}}",
        "{{> text title default=\"Untitled\"}}", "{{> markdown notes}}", "{{> image pic width=-5}}", "{{> resource logo}}",
        "{{> include \"part\" x=1}}", "{{> include part}}", "{{> unknown x}}", "{{> text}}", "{{ }}", "{{ a", "{{ a }", "{{ $ }}",
        "{{ a = 1 }}", "{{ f(1) }}", "{{ a.b::c }}", "{{#'if' a}}{{/if}}", "{{ 'x' }}", "{{ a[-1] }}", "\uFEFF{{ a }}",
    ];
    for (const source of rows)
        agree(source);
});

test("random token soups are read or refused as the chart parser does", () => {
    const pieces = ["{{", "{{#", "{{/", "{{>", "{{else", "}}", " if ", " each ", " in ", " repeat ", " portal ", " template ",
        " text ", " include ", " resource ", " a ", " b ", "1", " 2.5 ", "\"s\"", "'|'", "'if'", " true ", " @edit ", "-", "+", "*", "/",
        "==", "<", "<<", "||", "&&", "!", "~", "|", "(", ")", "[", "]", "=", "+=", "txt\n", "\\{{"];
    let seed = 12345;
    const random = (n) => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed % n;
    };
    // Pieces drawn at random rarely form a template; a template with a tag around them often does.
    const frames = [(s) => s, (s) => `{{ ${s} }}`, (s) => `{{#if ${s}}}x{{/if}}`, (s) => `{{#if a}}${s}{{else}}y{{/if}}`];
    for (let i = 0; i < 4000; ++i) {
        let inner = "";
        const length = 1 + random(7);
        for (let j = 0; j < length; ++j)
            inner += pieces[random(pieces.length)];
        agree(frames[random(frames.length)](inner));
    }
});

test("a long template reads in one pass", () => {
    const unit = "<li class=\"item\">{{ item.name | encodeHTML }}{{#if item.price > 0}}<b>{{ item.price * 2 }}</b>{{else}}-{{/if}}</li>\n";
    const source = unit.repeat(20000); // about 2 MB, 100 000 tags
    const tree = readTemplate(source);
    assert.ok(tree !== null);
    // Output, condition and the text between items, after the first text.
    assert.equal(tree.length, 20000 * 3 + 1);
});
