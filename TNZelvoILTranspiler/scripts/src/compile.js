// Compiles template source into the IL: parse with the grammar, then translate the syntax tree.
import nearley from "nearley";
import grammarRules from "./grammar.generated.js";
import { readTemplate } from "./parser.js";

const grammar = nearley.Grammar.fromCompiled(grammarRules);

export const expectationMarker = "Instead, I was expecting to see one of the following:";
export const ilVersion = "1";

const portalAreas = ["pageStart", "pageEnd", "headStart", "headEnd", "bodyStart", "bodyEnd"];
const formats = new Set(["encodeHTML", "encodeHTMLAttribute", "shortDate", "mediumDate", "longDate", "fullDate",
    "shortTime", "mediumTime", "longTime", "fullTime"]);

/// A mistake in the template, at a line and column (both counted from 1).
export class TemplateError extends Error {
    constructor(message) {
        super(message);
        this.name = "TemplateError";
    }
}

function fail(token, message) {
    throw new TemplateError(`Error at line ${token.line} col ${token.col}: ${message}`);
}

// ---- Parsing ----

const tokenNames = {
    text: "plain text", escape: "an escaped \"\\{{\"", open: "\"{{\"", blockOpen: "\"{{#\"", blockClose: "\"{{/\"",
    elseOpen: "\"{{else\"", commandOpen: "\"{{>\"", close: "\"}}\"", string: "a quoted text", number: "a number",
    name: "a name", bool: "true or false", mode: "a mode test such as @edit",
};

function describe(symbol) {
    if (symbol.literal !== undefined)
        return JSON.stringify(symbol.literal);
    if (symbol.type !== undefined)
        return tokenNames[symbol.type] ?? symbol.type;
    return String(symbol);
}

// The terminals that the parse could have taken next in a column of the parse table, each named once.
function expectedIn(column) {
    const names = [];
    for (const state of column.states) {
        const next = state.rule.symbols[state.dot];
        if (next && typeof next !== "string") {
            const name = describe(next);
            if (!names.includes(name))
                names.push(name);
        }
    }
    return names;
}

function expectationList(names) {
    return `${expectationMarker}\n\n${names.map((name) => `  ${name}`).join("\n")}\n`;
}

// The lines around a position (two before, two after) with a caret under its column. A long line shows a
// window around the column, so that a message never repeats a whole megabyte of text.
function excerpt(source, line, col) {
    const lines = source.split("\n");
    const first = Math.max(1, line - 2);
    const last = Math.min(lines.length, line + 2);
    const width = String(last).length;
    let result = "";
    for (let number = first; number <= last; ++number) {
        let text = lines[number - 1];
        let caret = col - 1;
        const start = number === line ? Math.max(0, caret - 60) : 0;
        if (start > 0) {
            text = "…" + text.slice(start);
            caret = caret - start + 1;
        }
        if (text.length > 120)
            text = text.slice(0, 120) + "…";
        result += `${String(number).padStart(width)}  ${text}\n`;
        if (number === line)
            result += `${" ".repeat(width + 2 + Math.max(0, caret))}^\n`;
    }
    return result;
}

// A token as a reader knows it: its text (shortened), and for plain text what it is.
function tokenDescription(token) {
    const text = token.text.length > 40 ? `${token.text.slice(0, 40)}…` : token.text;
    return token.type === "text" ? `plain text ${JSON.stringify(text)}` : JSON.stringify(text);
}

// The opening "{{#" of the innermost block still open where the text ends, from the parse's pending states.
function innermostOpenBlock(column) {
    let innermost = null;
    for (const state of column.states) {
        if (state.dot === 0 || state.isComplete)
            continue;
        const first = state.rule.symbols[0];
        if (!first || first.type !== "blockOpen")
            continue;
        if (!innermost || state.reference > innermost.reference)
            innermost = state;
    }
    if (!innermost)
        return null;
    const children = innermost.build();
    return Object.assign({}, children[0], { blockWord: children[1] });
}

function blockName(opened) {
    const word = Array.isArray(opened.blockWord) ? opened.blockWord[0] : opened.blockWord;
    return word && word.text ? word.text : "";
}

function endPosition(source) {
    const lines = source.split("\n");
    return { line: lines.length, col: lines[lines.length - 1].length + 1 };
}

/// The syntax tree of a template, read in one pass; a template that does not read goes to the chart parser,
/// whose table tells what was found and what could have come instead.
export function parse(source) {
    return readTemplate(source) ?? chartParse(source);
}

/// The syntax tree through the chart parser of grammar.ne (cost growing faster than the template).
export function chartParse(source) {
    const parser = new nearley.Parser(grammar);
    try {
        parser.feed(source);
    } catch (error) {
        if (!parser.table || parser.table.length < 2)
            throw error;
        // The parser's own excerpt counts lines from the end of the text and names internal token types: the
        // message is written here from the token's position, with the terminals the parse could take instead.
        if (error.token) {
            const { line, col } = error.token;
            const expected = expectedIn(parser.table[parser.table.length - 2]);
            throw new TemplateError(`Syntax error at line ${line} col ${col}:\n\n${excerpt(source, line, col)}`
                + `Unexpected ${tokenDescription(error.token)}. ${expectationList(expected)}`);
        }
        const position = /at line (\d+) col (\d+)/.exec(String(error.message));
        if (!position)
            throw error;
        const line = Number(position[1]);
        const col = Number(position[2]);
        const character = source.split("\n")[line - 1]?.[col - 1] ?? "";
        // The parser adds an empty column for the token it could not get; the one before it tells what fits.
        const expected = expectedIn(parser.table[parser.table.length - 2]);
        throw new TemplateError(`Syntax error at line ${line} col ${col}:\n\n${excerpt(source, line, col)}`
            + `Unexpected character ${JSON.stringify(character)}. ${expectationList(expected)}`);
    }
    if (parser.results.length === 0) {
        const { line, col } = endPosition(source);
        const column = parser.table[parser.table.length - 1];
        const expected = expectedIn(column);
        const opened = innermostOpenBlock(column);
        const unclosed = opened ? ` The block opened at line ${opened.line} col ${opened.col} ("${opened.text}${blockName(opened, column)}") is not closed.` : "";
        throw new TemplateError(`Syntax error at line ${line} col ${col}:\n\n${excerpt(source, line, col)}`
            + `Unexpected end of template.${unclosed} ${expectationList(expected)}`);
    }
    // The grammar is meant to be unambiguous; a second reading would make the output depend on parser order.
    if (parser.results.length > 1 && new Set(parser.results.map((result) => JSON.stringify(result))).size > 1)
        throw new TemplateError("Internal error: the template can be read in more than one way");
    return parser.results[0];
}

// ---- Positions ----

function tokenEnd(token) {
    return token.offset + token.text.length;
}

function firstToken(expression) {
    switch (expression.type) {
    case "binary": case "join": return firstToken(expression.left);
    case "pipe": case "index": return firstToken(expression.operand);
    case "group": return expression.open;
    default: return expression.token;
    }
}

function lastToken(expression) {
    switch (expression.type) {
    case "binary": case "join": return lastToken(expression.right);
    case "pipe": return expression.filter.end;
    case "index": return expression.end;
    case "group": return expression.close;
    case "not": case "deref": return lastToken(expression.operand);
    case "number": return expression.end ?? expression.token;
    default: return expression.token;
    }
}

// Offsets and lengths count UTF-16 code units, as the editor's ranges do.
function position(first, last) {
    return { o: first.offset, l: tokenEnd(last) - first.offset };
}

function expressionPosition(expression) {
    return position(firstToken(expression), lastToken(expression));
}

// ---- Expressions ----

// An operand is a list of segments: one segment, or several when "~" joins texts.
function segmentsOf(expression) {
    switch (expression.type) {
    case "name":
        return [{ arg: expression.token.value, s: expressionPosition(expression) }];
    case "string":
        return [{ text: expression.token.value }];
    case "number":
        return [{ text: expression.text }];
    case "bool":
        // A text is true when it is not empty, so false must be the empty text.
        return [{ text: expression.token.value === "true" ? "true" : "" }];
    case "mode":
        return [{ mode: expression.token.value }];
    case "group":
        return segmentsOf(expression.expression);
    case "join":
        return [...segmentsOf(expression.left), ...segmentsOf(expression.right)];
    case "not":
        return [negated(expression)];
    case "deref":
        return [{ argRef: single(expression.operand) }];
    case "index":
        return [indexed(expression)];
    case "binary":
        return [calculation(expression)];
    case "pipe":
        return [formatted(expression)];
    }
    throw new TemplateError(`Unknown expression ${expression.type}`);
}

// One segment for places that hold exactly one. Joined texts become a condition that always holds, since its
// branch renders all of them as one text.
function single(expression) {
    const segments = segmentsOf(expression);
    if (segments.length === 1)
        return segments[0];
    return { conditions: [{ statement: { text: "true" }, thenBlock: segments }] };
}

function negated(expression) {
    const segment = single(expression.operand);
    if (!("arg" in segment || "argRef" in segment || "calc" in segment || "mode" in segment))
        fail(expression.token, "\"!\" applies to a property, a mode test or an operation");
    if (segment.inverse)
        fail(expression.token, "a value can be negated once");
    const result = withKey(segment, "inverse", true, ["index", "attrs"]);
    if ("arg" in result)
        result.s = expressionPosition(expression);
    return result;
}

function indexed(expression) {
    const segment = single(expression.operand);
    if (!("arg" in segment || "argRef" in segment) || "index" in segment)
        fail(expression.end, "an index follows a property name");
    const index = Number(expression.index.value);
    if (!Number.isSafeInteger(index))
        fail(expression.index, "an index is a whole number");
    const result = withKey(segment, "index", index, []);
    if ("arg" in result)
        result.s = expressionPosition(expression);
    return result;
}

// Copies a segment with a key put where the IL writer puts it: after the kind key and the keys named.
function withKey(segment, key, value, before) {
    const result = {};
    let placed = false;
    for (const [existing, existingValue] of Object.entries(segment)) {
        if (!placed && existing !== Object.keys(segment)[0] && !before.includes(existing)) {
            result[key] = value;
            placed = true;
        }
        result[existing] = existingValue;
    }
    if (!placed)
        result[key] = value;
    return result;
}

function operand(segments) {
    return segments.length === 1 ? segments[0] : segments;
}

function calculation(expression) {
    // A literal number compiles to a text, whose integer view only says whether it is empty (so 1 << 4 would
    // read 1 << 1) and whose kind decides equality: as an operand it is made a number by adding zero, so that
    // every view of it is that number.
    const operandOf = (side) => {
        const segments = segmentsOf(side);
        return numberLiteral(side) ? [{ calc: [segments[0], "+", { text: "0" }] }] : segments;
    };
    const left = operandOf(expression.left);
    const right = operandOf(expression.right);
    return { calc: [operand(left), expression.operator.value, operand(right)], s: expressionPosition(expression) };
}

function numberLiteral(expression) {
    return expression.type === "number" || (expression.type === "group" && numberLiteral(expression.expression));
}

function formatted(expression) {
    const value = single(expression.operand);
    const { name, pattern } = expression.filter;
    if (name.value === "format") {
        if (!pattern)
            fail(name, "format takes a date pattern: format(\"yyyy-MM-dd\")");
        return { format: [value, ["custom", pattern.value]] };
    }
    if (!formats.has(name.value))
        fail(name, `unknown format ${JSON.stringify(name.value)}; the formats are ${[...formats].join(", ")} and format("pattern")`);
    if (pattern)
        fail(pattern, `${name.value} takes no pattern`);
    return { format: [value, [name.value]] };
}

// ---- Arguments ----

// Values of component, resource, include and portal arguments: a whole number, true or false, or a text.
// A bare name is true; an unquoted name stands for a property: its value for an include, its name elsewhere.
function argumentsOf(list, { references = false, reserved = [] } = {}) {
    const args = {};
    for (const { name, value } of list) {
        if (Object.prototype.hasOwnProperty.call(args, name.value) || reserved.includes(name.value))
            fail(name, `the argument ${name.value} is given twice`);
        args[name.value] = argumentValue(value, references);
    }
    return args;
}

function argumentValue(value, references) {
    if (value === null)
        return true;
    switch (value.type) {
    case "string":
        return value.value;
    case "bool":
        return value.value === "true";
    case "name":
        return references ? `ref::${value.value}` : value.value;
    case "number": {
        const number = Number(value.value);
        if (!/^-?[0-9]+$/.test(value.value) || !Number.isSafeInteger(number))
            fail(value.negative ?? value, "an argument's number is a whole number");
        return number;
    }
    }
    throw new TemplateError(`Unknown argument value ${value.type}`);
}

function attributesOf(list) {
    return list.map(({ name, value, append }) => {
        const attribute = { name: name.value };
        if (value !== null)
            attribute.value = value.value;
        if (append)
            attribute.append = true;
        return attribute;
    });
}

// ---- Nodes ----

function blockOf(nodes) {
    const segments = [];
    for (const item of nodes) {
        for (const segment of nodeSegments(item)) {
            const last = segments[segments.length - 1];
            if ("text" in segment && last && "text" in last && Object.keys(last).length === 1)
                last.text += segment.text;
            else
                segments.push(segment);
        }
    }
    return segments;
}

function nodeSegments(item) {
    switch (item.type) {
    case "text":
        return [{ text: item.token.value }];
    case "output":
        return output(item);
    case "if":
        return [condition(item)];
    case "each":
        return [{ each: { name: item.name.value, in: item.collection.value, block: blockOf(item.nodes) } }];
    case "repeat":
        return [repeat(item)];
    case "template":
        return [{ template: { name: item.name.value, block: blockOf(item.nodes) } }];
    case "portal":
        if (!portalAreas.includes(item.name.value))
            fail(item.name, `unknown portal area ${JSON.stringify(item.name.value)}; the areas are ${portalAreas.join(", ")}`);
        return [{ portal: { name: item.name.value, args: argumentsOf(item.args), block: blockOf(item.nodes) } }];
    case "component":
        return [{
            component: item.kind.value,
            identifier: item.identifier.value,
            args: argumentsOf(item.args),
            s: position(item.open, item.close),
        }];
    case "resource":
        return [{ resource: item.name.value, args: argumentsOf(item.args) }];
    case "include":
        return [{ include: { args: { template: item.name.value, ...argumentsOf(item.args, { references: true, reserved: ["template"] }) } } }];
    }
    throw new TemplateError(`Unknown node ${item.type}`);
}

function output(item) {
    const segments = segmentsOf(item.expression);
    if (item.attributes.length === 0)
        return segments;
    const segment = segments.length === 1 ? segments[0] : null;
    if (!segment || !("arg" in segment || "argRef" in segment))
        fail(item.attributes[0].name, "attributes follow a property value");
    return [withKey(segment, "attrs", attributesOf(item.attributes), ["index"])];
}

function condition(item) {
    const conditions = item.branches.map((branch) => ({
        statement: single(branch.expression),
        thenBlock: blockOf(branch.nodes),
    }));
    const result = { conditions };
    const tags = item.branches.map((branch) => position(branch.open, branch.close));
    if (item.otherwise) {
        result.elseBlock = blockOf(item.otherwise.nodes);
        tags.push(position(item.otherwise.open, item.otherwise.close));
    }
    tags.push(position(item.end.open, item.end.close));
    result.s = tags;
    return result;
}

function repeat(item) {
    const times = item.times;
    if (times.type === "name") {
        // The count is read by key, not by value path: a dotted name would silently repeat nothing.
        if (/\.|::/.test(times.value))
            fail(times, `repeat takes a property name, not the path ${times.value}`);
        return { repeats: { arg: times.value, block: blockOf(item.nodes) } };
    }
    const count = Number(times.value);
    if (!/^[0-9]+$/.test(times.value) || !Number.isSafeInteger(count))
        fail(times, "repeat takes a whole number or a property name");
    return { repeats: { count, block: blockOf(item.nodes) } };
}

/// The IL of a template source, as a JSON-ready object. Throws TemplateError.
export function compile(source) {
    const segments = blockOf(parse(String(source)));
    // A byte-order mark is not content. It is dropped from the output, not from the source, so offsets keep
    // counting from the first character of the file as the editor's do.
    if (segments.length > 0 && "text" in segments[0] && segments[0].text.startsWith("\uFEFF")) {
        segments[0].text = segments[0].text.slice(1);
        if (segments[0].text === "")
            segments.shift();
    }
    return { converter: { version: ilVersion }, segments };
}

// The deepest nesting of arrays and objects in a JSON text, in one scan of its characters.
function jsonDepth(text) {
    let depth = 0;
    let deepest = 0;
    let inString = false;
    for (let index = 0; index < text.length; ++index) {
        const c = text.charCodeAt(index);
        if (inString) {
            if (c === 92) // backslash: the next character is escaped
                ++index;
            else if (c === 34)
                inString = false;
        } else if (c === 34) {
            inString = true;
        } else if (c === 123 || c === 91) {
            if (++depth > deepest)
                deepest = depth;
        } else if (c === 125 || c === 93) {
            --depth;
        }
    }
    return deepest;
}

// The IL readers refuse documents nested deeper than this (as every JSON reader of the engine does).
const maximumILDepth = 512;

// The source offset of the innermost positioned value at which `value` first nests deeper than the
// limit (null when none is positioned), or undefined when it never does. The recursion stops one level past
// the limit, so it stays shallow whatever the IL holds, and it allocates nothing.
function deepestBeyond(value, depth, offset) {
    if (value === null || typeof value !== "object")
        return undefined;
    if (depth > maximumILDepth)
        return offset;
    if (Array.isArray(value)) {
        for (let index = 0; index < value.length; ++index) {
            const found = deepestBeyond(value[index], depth + 1, offset);
            if (found !== undefined)
                return found;
        }
        return undefined;
    }
    const s = value.s;
    const here = s === undefined ? offset : Array.isArray(s) ? s[0].o : s.o;
    for (const key in value) {
        const found = deepestBeyond(value[key], depth + 1, here);
        if (found !== undefined)
            return found;
    }
    return undefined;
}

/// The IL JSON text of a template source. Throws TemplateError.
export function transpile(source) {
    const il = compile(source);
    const text = JSON.stringify(il);
    // The IL readers refuse deeper documents without a position; the walk finds where the nesting starts.
    if (jsonDepth(text) > maximumILDepth) {
        const offset = deepestBeyond(il, 1, null);
        const before = String(source).slice(0, offset ?? 0).split("\n");
        fail({ line: before.length, col: before[before.length - 1].length + 1 },
            `the template nests too deep here: its IL would hold more than ${maximumILDepth} levels of arrays and objects`);
    }
    return text;
}


