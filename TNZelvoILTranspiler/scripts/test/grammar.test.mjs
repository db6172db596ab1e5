// The bundled compiler run as the host runs it: a classic script in a fresh context per template.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import vm from "node:vm";

const resources = process.env.ZELVO_SCRIPT_RESOURCES;
const script = fs.readFileSync(path.join(resources, "zelvoLangTranspiler.js"), "utf8");

function transpile(source) {
    const context = { exports: {}, console: { log() {} } };
    vm.runInNewContext(script, context);
    return JSON.parse(context.exports.run(source)).segments;
}

function errorOf(source) {
    try {
        transpile(source);
    } catch (error) {
        return String(error);
    }
    assert.fail(`no error for ${source}`);
}

// Positions are left out to keep the rows short; the corpus checks them.
function withoutPositions(value) {
    return JSON.parse(JSON.stringify(value, (key, inner) => (key === "s" ? undefined : inner)));
}

const arg = (name) => ({ arg: name });
const text = (value) => ({ text: value });
const calc = (left, op, right) => ({ calc: [left, op, right] });

test("operators bind as in C, left to right within one level", () => {
    const rows = [
        ["{{ a + b * c }}", calc(arg("a"), "+", calc(arg("b"), "*", arg("c")))],
        ["{{ a - b - c }}", calc(calc(arg("a"), "-", arg("b")), "-", arg("c"))],
        ["{{ a || b && c }}", calc(arg("a"), "||", calc(arg("b"), "&&", arg("c")))],
        ["{{ a == b < c }}", calc(arg("a"), "==", calc(arg("b"), "<", arg("c")))],
        ["{{ a << b + c }}", calc(arg("a"), "<<", calc(arg("b"), "+", arg("c")))],
        ["{{ a < b == c > d }}", calc(calc(arg("a"), "<", arg("b")), "==", calc(arg("c"), ">", arg("d")))],
        ["{{ !a && b }}", calc({ arg: "a", inverse: true }, "&&", arg("b"))],
        ["{{ !(a && b) }}", { calc: [arg("a"), "&&", arg("b")], inverse: true }],
        ["{{ (a) }}", arg("a")],
        ["{{ a * -2 }}", calc(arg("a"), "*", calc(text("-2"), "+", text("0")))],
        ["{{ x | encodeHTML }}", { format: [arg("x"), ["encodeHTML"]] }],
        ["{{ a + b | shortDate }}", { format: [calc(arg("a"), "+", arg("b")), ["shortDate"]] }],
        ["{{ x | encodeHTML | encodeHTMLAttribute }}", { format: [{ format: [arg("x"), ["encodeHTML"]] }, ["encodeHTMLAttribute"]] }],
    ];
    for (const [source, expected] of rows)
        assert.deepEqual(withoutPositions(transpile(source)), [expected], source);
});

test("a literal number reaches every operator as a number, on either side", () => {
    const number = (value) => ({ calc: [text(value), "+", text("0")] });
    const operators = ["||", "&&", "==", "!=", "<", ">", "<=", ">=", "<<", ">>", "+", "-", "*", "/"];
    for (const op of operators) {
        assert.deepEqual(withoutPositions(transpile(`{{ n ${op} 3 }}`)), [calc(arg("n"), op, number("3"))], op);
        assert.deepEqual(withoutPositions(transpile(`{{ 3 ${op} n }}`)), [calc(number("3"), op, arg("n"))], op);
        assert.deepEqual(withoutPositions(transpile(`{{ 1 ${op} (2) }}`)), [calc(number("1"), op, number("2"))], op);
    }
    // Output on its own stays the literal text.
    assert.deepEqual(withoutPositions(transpile("{{ 42 }}")), [text("42")]);
});

test("joined texts are one operand, or one segment where one is required", () => {
    assert.deepEqual(withoutPositions(transpile("{{ \"a\" ~ b ~ \"c\" }}")), [text("a"), arg("b"), text("c")]);
    const joined = { conditions: [{ statement: text("true"), thenBlock: [text("d-"), arg("n")] }] };
    assert.deepEqual(withoutPositions(transpile("{{ (\"d-\" ~ n) | shortDate }}")), [{ format: [joined, ["shortDate"]] }]);
    assert.deepEqual(withoutPositions(transpile("{{#if \"d-\" ~ n}}x{{/if}}")),
        [{ conditions: [{ statement: joined, thenBlock: [text("x")] }] }]);
});

test("source positions count UTF-16 code units from the start of the template", () => {
    const [, variable, , calculation] = transpile("é😀 {{ name }} {{ a + b }}");
    assert.deepEqual(variable.s, { o: 7, l: 4 }); // é is one unit, the emoji two
    assert.deepEqual(calculation.s, { o: 18, l: 5 });
    const [condition] = transpile("{{#if a}}x{{else if b}}y{{else}}z{{/if}}");
    assert.deepEqual(condition.s, [{ o: 0, l: 9 }, { o: 10, l: 13 }, { o: 24, l: 8 }, { o: 33, l: 7 }]);
});

test("keywords are names wherever a name is expected", () => {
    assert.deepEqual(withoutPositions(transpile("{{text}}{{image}}{{if}}{{each.in}}")),
        [arg("text"), arg("image"), arg("if"), arg("each.in")]);
    assert.deepEqual(withoutPositions(transpile("{{> text text }}")), [{ component: "text", identifier: "text", args: {} }]);
});

test("arguments: whole numbers, true and false, texts, bare names and property names", () => {
    const [component] = transpile("{{> dropzone z a=1 b=-2 c=true d=false e=\"x\" f g=items.list }}");
    assert.deepEqual(component.args, { a: 1, b: -2, c: true, d: false, e: "x", f: true, g: "items.list" });
    const [include] = transpile("{{> include card g=items.list }}");
    assert.deepEqual(include.include.args, { template: "card", g: "ref::items.list" });
});

test("mistakes after a correct parse name their line and column", () => {
    const rows = [
        ["{{ \"x\" maxSize=3 }}", "line 1 col 8: attributes follow a property value"],
        ["\n{{ !\"x\" }}", "line 2 col 4: \"!\" applies to a property"],
        ["{{ !!a }}", "line 1 col 4: a value can be negated once"],
        ["{{ (a + b)[1] }}", "line 1 col 13: an index follows a property name"],
        ["{{ d | weekday }}", "line 1 col 8: unknown format \"weekday\""],
        ["{{ d | format }}", "line 1 col 8: format takes a date pattern"],
        ["{{ d | shortDate(\"y\") }}", "line 1 col 18: shortDate takes no pattern"],
        ["{{> image p a=1 a=2 }}", "line 1 col 17: the argument a is given twice"],
        ["{{> include card template=x }}", "line 1 col 18: the argument template is given twice"],
        ["{{> image p a=1.5 }}", "line 1 col 15: an argument's number is a whole number"],
        ["{{#repeat 2.5}}x{{/repeat}}", "line 1 col 11: repeat takes a whole number"],
        ["{{#repeat plan.stars}}x{{/repeat}}", "line 1 col 11: repeat takes a property name, not the path plan.stars"],
        ["{{#portal footer}}x{{/portal}}", "line 1 col 11: unknown portal area \"footer\""],
    ];
    const failures = rows.filter(([source, expected]) => !errorOf(source).includes(expected))
        .map(([source]) => `${source} -> ${errorOf(source)}`);
    assert.deepEqual(failures, []);
});

test("syntax errors list what was expected", () => {
    const message = errorOf("<p>\n  {{#if a}}x{{/each}}\n</p>");
    assert.match(message, /^TemplateError: Syntax error at line 2 col 16:/);
    assert.match(message, /Unexpected "each"\. Instead, I was expecting to see one of the following:\n\n {2}"if"\n/);
    const unclosed = errorOf("{{#each i in list}}\n<li>");
    assert.match(unclosed, /Syntax error at line 2 col 5:[^]*Unexpected end of template\. The block opened at line 1 col 1 \("\{\{#each"\) is not closed\. Instead, I was expecting to see one of the following:/);
    assert.match(unclosed, /"\{\{\/"/);
    assert.match(errorOf("{{ a ? b }}"), /Syntax error at line 1 col 6:[^]*Unexpected character "\?"\. Instead, I was expecting to see one of the following:[^]*"}}"/);
    // No message names the parser's token types.
    for (const source of ["{{#if a}}x{{else}}y{{else}}z{{/if}}", "{{/if}}", "{{> text }}", "{{#if a}}x{{/each}}"])
        assert.doesNotMatch(errorOf(source), /token|elseOpen|blockClose|blockOpen|commandOpen/, source);
});

test("an excerpt shows the lines around the error, also in a text ending with a line feed", () => {
    const message = errorOf("<div>\n  <p>{{ price * }}</p>\n</div>\n<footer>end</footer>\n");
    assert.ok(message.includes("Syntax error at line 2 col 17:\n\n1  <div>\n2    <p>{{ price * }}</p>\n                   ^\n"
        + "3  </div>\n4  <footer>end</footer>\nUnexpected \"}}\"."), message);
    // A long line shows a window around the column, not the whole line.
    const long = errorOf("x".repeat(200000) + "{{ ? }}");
    assert.ok(long.length < 2000, `${long.length} characters`);
    assert.match(long, /line 1 col 200004/);
});

test("nesting the IL readers would refuse is reported where it starts", () => {
    // Each condition level takes four levels of the IL, so about 127 fit.
    const ifs = (n) => "{{#if a}}\n".repeat(n) + "x" + "{{/if}}".repeat(n);
    assert.equal(transpile(ifs(120)).length, 1);
    assert.match(errorOf(ifs(200)), /^TemplateError: Error at line 12[0-9] col 1: the template nests too deep here/);
    const chain = "<p>\n{{ a" + " + a".repeat(300) + " }}";
    assert.match(errorOf(chain), /^TemplateError: Error at line 2 col 4: the template nests too deep here/);
    assert.equal(transpile("{{ a" + " + a".repeat(200) + " }}").length, 1);
});

test("long texts and byte-order marks", () => {
    const run = "a".repeat(600000);
    assert.deepEqual(withoutPositions(transpile(run)), [text(run)]);
    assert.deepEqual(withoutPositions(transpile("\uFEFF<p>{{x}}</p>")), [text("<p>"), arg("x"), text("</p>")]);
    assert.deepEqual(withoutPositions(transpile("\uFEFF{{x}}")), [arg("x")]);
});

test("the CSS processor unfolds nesting and adds prefixes", () => {
    const context = { exports: {}, window: {}, console: { log() {} } };
    vm.runInNewContext(fs.readFileSync(path.join(resources, "css-processor.js"), "utf8"), context);
    const css = context.exports.run(".card { color: red; &:hover { color: blue } .title { user-select: none } }");
    assert.equal(css, ".card { color: red; } .card:hover { color: blue } .card .title { -webkit-user-select: none; -moz-user-select: none; user-select: none }");
    assert.throws(() => context.exports.run(".a { color: red"), /Unclosed block/);
});

test("the language reference shows what the compiler produces", () => {
    const reference = fs.readFileSync(path.join(process.env.ZELVO_SOURCE_DIR, "docs", "template-language.md"), "utf8");
    const examples = [...reference.matchAll(/```template\n([^]*?)\n```\n\n```il\n([^]*?)\n```/g)];
    assert.ok(examples.length >= 15, `only ${examples.length} examples found`);
    for (const [, source, il] of examples)
        assert.deepEqual(transpile(source), JSON.parse(il), source);
});
