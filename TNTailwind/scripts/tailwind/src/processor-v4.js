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

async function build(request) {
  if (request.getFullConfig) throw new Error('The resolved configuration is answered by the version 3 script only');
  const config = JSON.parse(request.config);
  const input = translate.v4Input(config, request.screens, { configPath });
  const moduleConfig = translate.v4Config(config);
  const compiler = await compile(input, {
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
  return compiler.build(extractCandidates(request.content));
}

tn.run = function (request) {
  return build(request).then(
    (output) => { request.output = output; },
    (error) => { request.errorDescription = describe(error); });
};
