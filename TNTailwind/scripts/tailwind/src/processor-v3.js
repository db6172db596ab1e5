// The version 3 processor script: installs tn.run, which compiles the page's CSS with Tailwind 3 as its
// command-line tool does (Tailwind, its node formatting, then autoprefixer), or answers the fully resolved
// configuration. Every request completes through the promise chain inside run.
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import resolveConfig from 'tailwindcss/resolveConfig';
import plugin from 'tailwindcss/plugin';
import typography from '@tailwindcss/typography';
import autoprefixer from 'autoprefixer';
import { formatNodes } from 'tailwindcss/lib/cli/build/utils';
import { contextMap, configContextMap, contextSourcesMap } from 'tailwindcss/lib/lib/sharedState';
import { fullConfig } from './full-config.js';
import translate from './translate.cjs';

function describe(error) {
  return error && error.stack ? `${error}\n${error.stack}` : String(error);
}

// Tailwind keeps a context per configuration and page; a request must give what a run on that page alone
// gives, so nothing of another page may stay behind.
function forgetPages() {
  contextMap.clear();
  configContextMap.clear();
  contextSourcesMap.clear();
}

async function compile(request) {
  const config = translate.v3Config(globalThis.tailwindConfig, request.content, request.screens, { typography, plugin });
  if (request.getFullConfig) return JSON.stringify(fullConfig(resolveConfig(config)));
  try {
    const result = await postcss([tailwindcss(config), formatNodes, autoprefixer()]).process(request.tailwindCSS, { from: undefined });
    return result.css;
  } finally {
    forgetPages();
  }
}

tn.run = function (request) {
  return compile(request).then(
    (output) => { request.output = output; },
    (error) => { request.errorDescription = describe(error); });
};
