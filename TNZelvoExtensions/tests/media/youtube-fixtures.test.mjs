// The YouTube answers the catalogue tests serve must be documents the service can send: each fixture is
// type-checked against the typed schema the service's own client package ships (field names, value types,
// no unknown fields), and those marked as not conforming must fail that check, so the check is seen to bite.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';
import assert from 'node:assert/strict';

const require = createRequire(import.meta.url);
const ts = require('typescript');

const fixturesFile = path.join(import.meta.dirname, '../fixtures/youtube/answers.json');
const fixtures = Object.entries(JSON.parse(readFileSync(fixturesFile, 'utf8'))).filter(([name]) => !name.startsWith('$'));

// One declaration per fixture and schema in one virtual source file; diagnostics map back through line ranges.
const lines = ["import type { youtube_v3 } from '@googleapis/youtube';"];
const checks = [];
for (const [name, fixture] of fixtures) {
    for (const [index, schema] of fixture.schemas.entries()) {
        const type = schema.split('&').map((part) => `youtube_v3.${part.trim()}`).join(' & ');
        const first = lines.length;
        lines.push(`export const fixture_${name}_${index}: ${type} =`, ...JSON.stringify(fixture.body, null, 2).split('\n'), ';');
        checks.push({ name, schema, conforms: fixture.conforms !== false, first, last: lines.length - 1, errors: [] });
    }
}

const virtualFile = path.join(path.dirname(fixturesFile), '__youtube_fixtures__.ts');
const source = lines.join('\n');
const options = {
    strict: true,
    noEmit: true,
    skipLibCheck: true,
    types: [],
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.Node16,
    moduleResolution: ts.ModuleResolutionKind.Node16,
};
const host = ts.createCompilerHost(options);
const getSourceFile = host.getSourceFile.bind(host);
host.getSourceFile = (file, language, ...rest) =>
    file === virtualFile ? ts.createSourceFile(file, source, language, true) : getSourceFile(file, language, ...rest);
const fileExists = host.fileExists.bind(host);
host.fileExists = (file) => file === virtualFile || fileExists(file);

const program = ts.createProgram([virtualFile], options, host);
const unplaced = [];
for (const diagnostic of ts.getPreEmitDiagnostics(program)) {
    const text = ts.flattenDiagnosticMessageText(diagnostic.messageText, '\n');
    if (diagnostic.file?.fileName !== virtualFile) {
        unplaced.push(text);
        continue;
    }
    const { line } = diagnostic.file.getLineAndCharacterOfPosition(diagnostic.start);
    const check = checks.find((c) => line >= c.first && line <= c.last);
    (check ? check.errors : unplaced).push(text);
}

test('the schema package is read', () => {
    assert.deepEqual(unplaced, []);
    assert.ok(checks.length > 0);
});

for (const check of checks) {
    test(`${check.name} ${check.conforms ? 'is' : 'is not'} a ${check.schema}`, () => {
        if (check.conforms)
            assert.deepEqual(check.errors, []);
        else
            assert.notEqual(check.errors.length, 0, 'a document marked as not conforming passed the schema');
    });
}
