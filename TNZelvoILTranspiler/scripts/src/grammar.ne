# The template language's grammar. Postprocessors build a syntax tree only; compile.js turns the finished
# tree into IL, so that a derivation the parser tries and drops never raises an error.
@preprocessor esmodule
@{%
import { lexer } from "zelvo-src/lexer.js";
const node = (type, fields) => Object.assign({ type }, fields);
%}
@lexer lexer

template -> nodes {% id %}

nodes -> node:* {% id %}

node -> %text {% ([token]) => node("text", { token }) %}
    | %escape {% ([token]) => node("text", { token }) %}
    | %open expression attribute:* %close
        {% ([open, expression, attributes, close]) => node("output", { open, expression, attributes, close }) %}
    | %commandOpen command %close {% ([open, command, close]) => Object.assign(command, { open, close }) %}
    | ifBlock {% id %}
    | %blockOpen "each" %name "in" %name %close nodes %blockClose "each" %close
        {% (d) => node("each", { open: d[0], name: d[2], collection: d[4], nodes: d[6] }) %}
    | %blockOpen "repeat" (%number | %name) %close nodes %blockClose "repeat" %close
        {% (d) => node("repeat", { open: d[0], times: d[2][0], nodes: d[4] }) %}
    | %blockOpen "template" label %close nodes %blockClose "template" %close
        {% (d) => node("template", { open: d[0], name: d[2], nodes: d[4] }) %}
    | %blockOpen "portal" label argument:* %close nodes %blockClose "portal" %close
        {% (d) => node("portal", { open: d[0], name: d[2], args: d[3], nodes: d[5] }) %}

ifBlock -> %blockOpen "if" expression %close nodes elseIf:* elseBranch:? %blockClose "if" %close
    {% (d) => node("if", {
        branches: [{ open: d[0], expression: d[2], close: d[3], nodes: d[4] }, ...d[5]],
        otherwise: d[6],
        end: { open: d[7], close: d[9] },
    }) %}
elseIf -> %elseOpen "if" expression %close nodes
    {% (d) => ({ open: d[0], expression: d[2], close: d[3], nodes: d[4] }) %}
elseBranch -> %elseOpen %close nodes {% (d) => ({ open: d[0], close: d[1], nodes: d[2] }) %}

command -> component %name argument:* {% (d) => node("component", { kind: d[0], identifier: d[1], args: d[2] }) %}
    | "resource" %name argument:* {% (d) => node("resource", { name: d[1], args: d[2] }) %}
    | "include" label argument:* {% (d) => node("include", { name: d[1], args: d[2] }) %}

component -> ("text" | "richtext" | "markdown" | "html" | "image" | "dropzone" | "anchor") {% (d) => d[0][0] %}

label -> %name {% id %} | %string {% id %}

argument -> %name {% ([name]) => ({ name, value: null }) %}
    | %name "=" argumentValue {% ([name, , value]) => ({ name, value }) %}
argumentValue -> %string {% id %} | %number {% id %} | %bool {% id %} | %name {% id %}
    | "-" %number {% ([minus, number]) => Object.assign({}, number, { value: "-" + number.value, negative: minus }) %}

attribute -> %name {% ([name]) => ({ name, value: null, append: false }) %}
    | %name "=" attributeValue {% ([name, , value]) => ({ name, value, append: false }) %}
    | %name "+=" attributeValue {% ([name, , value]) => ({ name, value, append: true }) %}
attributeValue -> %string {% id %} | %number {% id %} | %bool {% id %} | %name {% id %}

# Lowest first: the pipe, the join, then the operators as in C.
expression -> pipe {% id %}
pipe -> pipe "|" filter {% ([operand, , filter]) => node("pipe", { operand, filter }) %}
    | join {% id %}
filter -> %name {% ([name]) => ({ name, pattern: null, end: name }) %}
    | %name "(" %string ")" {% ([name, , pattern, end]) => ({ name, pattern, end }) %}
join -> join "~" or {% ([left, , right]) => node("join", { left, right }) %}
    | or {% id %}
or -> or "||" and {% binary %} | and {% id %}
and -> and "&&" equality {% binary %} | equality {% id %}
equality -> equality ("==" | "!=") relation {% binary %} | relation {% id %}
relation -> relation ("<" | ">" | "<=" | ">=") shift {% binary %} | shift {% id %}
shift -> shift ("<<" | ">>") sum {% binary %} | sum {% id %}
sum -> sum ("+" | "-") product {% binary %} | product {% id %}
product -> product ("*" | "/") unary {% binary %} | unary {% id %}
unary -> "!" unary {% ([token, operand]) => node("not", { token, operand }) %}
    | postfix {% id %}
postfix -> primary "[" %number "]" {% ([operand, , index, end]) => node("index", { operand, index, end }) %}
    | primary {% id %}
primary -> %name {% ([token]) => node("name", { token }) %}
    | %string {% ([token]) => node("string", { token }) %}
    | %number {% ([token]) => node("number", { token, text: token.value }) %}
    | "-" %number {% ([token, number]) => node("number", { token, end: number, text: "-" + number.value }) %}
    | %bool {% ([token]) => node("bool", { token }) %}
    | %mode {% ([token]) => node("mode", { token }) %}
    | "*" primary {% ([token, operand]) => node("deref", { token, operand }) %}
    | "(" expression ")" {% ([open, expression, close]) => node("group", { open, expression, close }) %}

@{%
function binary([left, operator, right]) {
    const token = Array.isArray(operator) ? operator[0] : operator;
    return node("binary", { left, operator: token, right });
}
%}
