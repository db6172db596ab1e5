// A recursive-descent reader of the grammar in grammar.ne, building the very same syntax tree in one pass
// over the tokens, so that compile time and memory grow with the template alone. The chart parser keeps a
// derivation per token and rebuilds node lists as it goes; it is kept only for templates this reader
// refuses, where its parse table writes the error message (what was found, what could come instead).
import { lexer } from "./lexer.js";

const node = (type, fields) => Object.assign({ type }, fields);

// Thrown on the first token that does not fit; the caller then asks the chart parser for the message.
class Refused extends Error { }

const componentKinds = new Set(["text", "richtext", "markdown", "html", "image", "dropzone", "anchor"]);

class Reader {
    constructor(source) {
        lexer.reset(source);
        this.current = lexer.next();
    }

    peek() { return this.current; }

    advance() {
        const token = this.current;
        this.current = lexer.next();
        return token;
    }

    // A literal of the grammar matches a token by its text, whatever its type (so "each" is a name token,
    // and the quoted text '|' is no pipe).
    isLiteral(literal) { return this.current !== undefined && this.current.text === literal; }
    isType(type) { return this.current !== undefined && this.current.type === type; }

    literal(literal) {
        if (!this.isLiteral(literal))
            throw new Refused();
        return this.advance();
    }

    type(type) {
        if (!this.isType(type))
            throw new Refused();
        return this.advance();
    }

    // Every node up to a block's end, an "else", or the end of the text.
    nodes() {
        const nodes = [];
        for (;;) {
            const token = this.current;
            if (token === undefined)
                return nodes;
            switch (token.type) {
            case "text":
            case "escape":
                nodes.push(node("text", { token: this.advance() }));
                break;
            case "open":
                nodes.push(this.output());
                break;
            case "commandOpen":
                nodes.push(this.command());
                break;
            case "blockOpen":
                nodes.push(this.block());
                break;
            default:
                return nodes;
            }
        }
    }

    output() {
        const open = this.advance();
        const expression = this.expression();
        const attributes = [];
        while (this.isType("name"))
            attributes.push(this.attribute());
        const close = this.type("close");
        return node("output", { open, expression, attributes, close });
    }

    command() {
        const open = this.advance();
        let command;
        if (this.isType("name") && componentKinds.has(this.current.text)) {
            const kind = this.advance();
            const identifier = this.type("name");
            command = node("component", { kind, identifier, args: this.arguments() });
        } else if (this.isLiteral("resource")) {
            this.advance();
            const name = this.type("name");
            command = node("resource", { name, args: this.arguments() });
        } else if (this.isLiteral("include")) {
            this.advance();
            const name = this.label();
            command = node("include", { name, args: this.arguments() });
        } else {
            throw new Refused();
        }
        const close = this.type("close");
        return Object.assign(command, { open, close });
    }

    block() {
        const open = this.advance();
        const word = this.current;
        if (word === undefined)
            throw new Refused();
        switch (word.text) {
        case "if":
            return this.ifBlock(open);
        case "each": {
            this.advance();
            const name = this.type("name");
            this.literal("in");
            const collection = this.type("name");
            this.type("close");
            const nodes = this.nodes();
            this.end("each");
            return node("each", { open, name, collection, nodes });
        }
        case "repeat": {
            this.advance();
            if (!this.isType("number") && !this.isType("name"))
                throw new Refused();
            const times = this.advance();
            this.type("close");
            const nodes = this.nodes();
            this.end("repeat");
            return node("repeat", { open, times, nodes });
        }
        case "template": {
            this.advance();
            const name = this.label();
            this.type("close");
            const nodes = this.nodes();
            this.end("template");
            return node("template", { open, name, nodes });
        }
        case "portal": {
            this.advance();
            const name = this.label();
            const args = this.arguments();
            this.type("close");
            const nodes = this.nodes();
            this.end("portal");
            return node("portal", { open, name, args, nodes });
        }
        default:
            throw new Refused();
        }
    }

    // "{{/" word "}}", giving the two outer tokens.
    end(word) {
        const open = this.type("blockClose");
        this.literal(word);
        const close = this.type("close");
        return { open, close };
    }

    ifBlock(open) {
        this.advance();
        const expression = this.expression();
        const close = this.type("close");
        const branches = [{ open, expression, close, nodes: this.nodes() }];
        let otherwise = null;
        while (this.isType("elseOpen")) {
            const elseOpen = this.advance();
            if (this.isLiteral("if")) {
                this.advance();
                const branchExpression = this.expression();
                const branchClose = this.type("close");
                branches.push({ open: elseOpen, expression: branchExpression, close: branchClose, nodes: this.nodes() });
                continue;
            }
            const elseClose = this.type("close");
            otherwise = { open: elseOpen, close: elseClose, nodes: this.nodes() };
            break;
        }
        const end = this.end("if");
        return node("if", { branches, otherwise, end });
    }

    label() {
        if (this.isType("name") || this.isType("string"))
            return this.advance();
        throw new Refused();
    }

    // name, or name "=" value (a value may be a negative number).
    arguments() {
        const args = [];
        while (this.isType("name")) {
            const name = this.advance();
            if (!this.isLiteral("=")) {
                args.push({ name, value: null });
                continue;
            }
            this.advance();
            if (this.isLiteral("-")) {
                const minus = this.advance();
                const number = this.type("number");
                args.push({ name, value: Object.assign({}, number, { value: "-" + number.value, negative: minus }) });
                continue;
            }
            args.push({ name, value: this.simpleValue() });
        }
        return args;
    }

    attribute() {
        const name = this.advance();
        if (this.isLiteral("=") || this.isLiteral("+=")) {
            const append = this.advance().text === "+=";
            return { name, value: this.simpleValue(), append };
        }
        return { name, value: null, append: false };
    }

    simpleValue() {
        if (this.isType("string") || this.isType("number") || this.isType("bool") || this.isType("name"))
            return this.advance();
        throw new Refused();
    }

    // ---- Expressions, lowest level first ----

    expression() {
        let operand = this.join();
        while (this.isLiteral("|")) {
            this.advance();
            const name = this.type("name");
            let filter = { name, pattern: null, end: name };
            if (this.isLiteral("(")) {
                this.advance();
                const pattern = this.type("string");
                const end = this.literal(")");
                filter = { name, pattern, end };
            }
            operand = node("pipe", { operand, filter });
        }
        return operand;
    }

    join() {
        let left = this.binaryLevel(0);
        while (this.isLiteral("~")) {
            this.advance();
            left = node("join", { left, right: this.binaryLevel(0) });
        }
        return left;
    }

    binaryLevel(level) {
        if (level === binaryLevels.length)
            return this.unary();
        let left = this.binaryLevel(level + 1);
        while (this.isType("operator") && binaryLevels[level].has(this.current.text)) {
            const operator = this.advance();
            left = node("binary", { left, operator, right: this.binaryLevel(level + 1) });
        }
        return left;
    }

    unary() {
        if (this.isLiteral("!")) {
            const token = this.advance();
            return node("not", { token, operand: this.unary() });
        }
        const operand = this.primary();
        if (!this.isLiteral("["))
            return operand;
        this.advance();
        const index = this.type("number");
        const end = this.literal("]");
        return node("index", { operand, index, end });
    }

    primary() {
        const token = this.current;
        if (token === undefined)
            throw new Refused();
        switch (token.type) {
        case "name":
            return node("name", { token: this.advance() });
        case "string":
            return node("string", { token: this.advance() });
        case "number":
            this.advance();
            return node("number", { token, text: token.value });
        case "bool":
            return node("bool", { token: this.advance() });
        case "mode":
            return node("mode", { token: this.advance() });
        default:
            break;
        }
        if (token.text === "-") {
            this.advance();
            const number = this.type("number");
            return node("number", { token, end: number, text: "-" + number.value });
        }
        if (token.text === "*") {
            this.advance();
            return node("deref", { token, operand: this.primary() });
        }
        if (token.text === "(") {
            const open = this.advance();
            const expression = this.expression();
            const close = this.literal(")");
            return node("group", { open, expression, close });
        }
        throw new Refused();
    }
}

// Binary operators by level, lowest first, each level left-associative (as in C).
const binaryLevels = [
    new Set(["||"]),
    new Set(["&&"]),
    new Set(["==", "!="]),
    new Set(["<", ">", "<=", ">="]),
    new Set(["<<", ">>"]),
    new Set(["+", "-"]),
    new Set(["*", "/"]),
];

/// The template's syntax tree, or null when the template does not read (the caller then reports why).
export function readTemplate(source) {
    try {
        const reader = new Reader(source);
        const nodes = reader.nodes();
        return reader.peek() === undefined ? nodes : null;
    } catch (error) {
        // Refusals, the lexer's own errors and a nesting too deep for the stack all go to the chart parser.
        return null;
    }
}
