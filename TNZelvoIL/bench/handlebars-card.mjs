// Renders the card template with Handlebars on the benchmark's data: prints the HTML once, then the
// mean nanoseconds per render over the given number of renders (after a warm-up).
// Usage: node handlebars-card.mjs <template.hbs> <data.json> <renders>
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const Handlebars = require("handlebars");

const [templatePath, dataPath, rendersText] = process.argv.slice(2);
const data = JSON.parse(readFileSync(dataPath, "utf8"));
const renders = Number(rendersText ?? "100000");

// The same resized-image name that the engine writes: path without extension, "@", size, ".jpg".
Handlebars.registerHelper("resized", (resource, size) => `${resource.image.replace(/\.[^./]*$/, "")}@${size}.jpg`);
Handlebars.registerHelper("multiply", (a, b) => Math.fround(a * b));

const template = Handlebars.compile(readFileSync(templatePath, "utf8"));
let html = template(data);
for (let i = 0; i < 20000; ++i)
    html = template(data);
const start = process.hrtime.bigint();
for (let i = 0; i < renders; ++i)
    html = template(data);
const elapsed = Number(process.hrtime.bigint() - start);
process.stdout.write(JSON.stringify({ html, nsPerRender: elapsed / renders }) + "\n");
