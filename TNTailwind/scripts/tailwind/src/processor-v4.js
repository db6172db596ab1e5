// The version 4 processor script: installs tn.run, which compiles the page's CSS with Tailwind 4 as its
// command-line tool does without minifying. Every request completes through the promise chain inside run.
import './shims/structured-clone.js';
import { compile } from 'tailwindcss';
import indexCss from 'tailwindcss/index.css';
import themeCss from 'tailwindcss/theme.css';
import preflightCss from 'tailwindcss/preflight.css';
import utilitiesCss from 'tailwindcss/utilities.css';
import typography from '@tailwindcss/typography';
import { extractCandidates } from './candidates.js';
import translate from './translate.cjs';

const configPath = 'zelvo:config';
const stylesheets = {
  'tailwindcss': indexCss,
  'tailwindcss/index.css': indexCss,
  'tailwindcss/theme.css': themeCss,
  'tailwindcss/theme': themeCss,
  'tailwindcss/preflight.css': preflightCss,
  'tailwindcss/preflight': preflightCss,
  'tailwindcss/utilities.css': utilitiesCss,
  'tailwindcss/utilities': utilitiesCss,
};

function describe(error) {
  return error && error.stack ? `${error}\n${error.stack}` : String(error);
}

// Compiled configurations of this context, most recently used last. A compile costs tens of milliseconds; a
// reset compiler builds each page exactly as a fresh one would. The key is the configuration's hash and the
// screens, which the hash does not cover.
const compilers = new Map();
const compilerLimit = 4;
// A compiler's caches keep every candidate it has parsed (about 10 KB per page of never-seen arbitrary
// values), so it is compiled anew after this many pages: a compile per thousand pages bounds its memory.
const compilerPageLimit = 1000;

function compileConfig(request) {
  const config = JSON.parse(request.config);
  const input = translate.v4Input(config, request.screens, { configPath });
  const moduleConfig = translate.v4Config(config);
  return compile(input, {
    base: '/',
    async loadStylesheet(id, base) {
      const content = stylesheets[id.replace(/^\.\//, 'tailwindcss/')];
      if (content === undefined) throw new Error(`Cannot load the style sheet "${id}"`);
      return { base, path: id, content };
    },
    async loadModule(id, base) {
      if (id === configPath) return { base, path: id, module: moduleConfig };
      if (id === '@tailwindcss/typography') return { base, path: id, module: typography };
      throw new Error(`Cannot load the module "${id}"`);
    },
  });
}

async function build(request) {
  if (request.getFullConfig) throw new Error('The resolved configuration is answered by the version 3 script only');
  const key = request.configHash ? `${request.configHash}\n${JSON.stringify(request.screens || {})}` : null;
  let compiler = key === null ? undefined : compilers.get(key);
  if (compiler) {
    compilers.delete(key);
  } else {
    compiler = await compileConfig(request);
  }
  compiler.reset();
  const output = compiler.build(extractCandidates(request.content));
  compiler.zelvoPages = (compiler.zelvoPages || 0) + 1;
  // Kept only once a build went through: a compiler that threw may be half way through its state.
  if (key !== null && compiler.zelvoPages < compilerPageLimit) {
    compilers.set(key, compiler);
    if (compilers.size > compilerLimit) compilers.delete(compilers.keys().next().value);
  }
  return output;
}

tn.run = function (request) {
  return build(request).then(
    (output) => { request.output = output; },
    (error) => { request.errorDescription = describe(error); });
};
