// Entry of the template compiler script: the host calls exports.run with one template source text and gets the
// IL JSON text back; a mistake in the template is thrown with its line and column.
import { transpile } from "./compile.js";

globalThis.exports.run = (source) => transpile(source);
