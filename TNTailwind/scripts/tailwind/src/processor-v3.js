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
import processTailwindFeatures from 'tailwindcss/lib/processTailwindFeatures';
import { createContext } from 'tailwindcss/lib/lib/setupContextUtils';
import { validateConfig } from 'tailwindcss/lib/util/validateConfig';
import { contextMap, configContextMap, contextSourcesMap } from 'tailwindcss/lib/lib/sharedState';
import { fullConfig } from './full-config.js';
import translate from './translate.cjs';

function describe(error) {
  return error && error.stack ? `${error}\n${error.stack}` : String(error);
}

// Tailwind contexts of this script, most recently used last. Resolving and hashing the configuration and
// registering every plugin cost most of a page, and depend only on the configuration, the screens and the
// input style sheet: a context made once serves page after page, reset before each.
const contexts = new Map();
const contextLimit = 4;

// What Tailwind learns of a candidate (its rules, or that it is no class) depends only on the configuration,
// except for candidates with brackets: arbitrary variants and properties take sort bits and indexes in the
// order pages name them, and an arbitrary value can turn out invalid. The caches keep the rest from page to
// page; bracketed candidates are forgotten after each page, as is everything once the caches grow large.
const cacheLimit = 20000;

function isPageBound(candidate) {
  return typeof candidate === 'string' && candidate.includes('[');
}

// A cache that notes the page-bound candidates it is given.
function notingMap(pageBound) {
  const map = new Map();
  map.set = function (candidate, value) {
    if (isPageBound(candidate)) pageBound.add(candidate);
    return Map.prototype.set.call(this, candidate, value);
  };
  return map;
}

function notingSet(pageBound, values) {
  const set = new Set(values);
  set.add = function (candidate) {
    if (isPageBound(candidate)) pageBound.add(candidate);
    return Set.prototype.add.call(this, candidate);
  };
  return set;
}

// A context as createContext leaves it, before any page. Tailwind builds a page's style sheet from every rule
// its context ever generated; reset() starts a page with no rules and with the variants, sort bits and
// indexes the context was made with, and a cached candidate's rules join the page's as generating them
// would, so each page gets what a context made for it alone gives.
function reusableContext(config, screens, css) {
  const root = postcss.parse(css);
  const tailwindConfig = validateConfig(resolveConfig(translate.v3Config(config, '', screens, { typography, plugin })));
  const context = createContext(tailwindConfig, [], root);
  const { offsets } = context;
  const made = {
    changedContent: context.changedContent.slice(),
    candidateRuleMap: new Map(context.candidateRuleMap),
    variantMap: new Map(context.variantMap),
    variantOptions: new Map(context.variantOptions),
    notClassCache: Array.from(context.notClassCache),
    offsets: { ...offsets.offsets },
    reservedVariantBits: offsets.reservedVariantBits,
    variantOffsets: new Map(offsets.variantOffsets),
  };
  const pageBound = new Set();
  const clearCaches = () => {
    pageBound.clear();
    context.classCache = notingMap(pageBound);
    context.applyClassCache = notingMap(pageBound);
    context.notClassCache = notingSet(pageBound, made.notClassCache);
    context.candidateRuleCache = notingMap(pageBound);
    context.candidateRuleCache.get = function (candidate) {
      const rules = Map.prototype.get.call(this, candidate);
      if (rules !== undefined) for (const entry of rules) context.ruleCache.add(entry);
      return rules;
    };
  };
  clearCaches();
  // A utility whose theme value turns out invalid is marked as no class: that holds for this page only.
  const markInvalidUtilityNode = context.markInvalidUtilityNode;
  context.markInvalidUtilityNode = (node) => {
    const candidate = node.raws.tailwind && node.raws.tailwind.candidate;
    if (candidate) pageBound.add(candidate);
    markInvalidUtilityNode(node);
  };
  context.reset = (content) => {
    if (context.classCache.size + context.notClassCache.size > cacheLimit) {
      clearCaches();
    } else {
      for (const candidate of pageBound) {
        context.classCache.delete(candidate);
        context.applyClassCache.delete(candidate);
        context.notClassCache.delete(candidate);
        context.candidateRuleCache.delete(candidate);
      }
      pageBound.clear();
    }
    context.ruleCache = new Set();
    context.postCssNodeCache = new Map();
    context.candidateRuleMap = new Map(made.candidateRuleMap);
    context.variantMap = new Map(made.variantMap);
    context.variantOptions = new Map(made.variantOptions);
    context.stylesheetCache = null;
    context.changedContent = [...made.changedContent, { content, extension: 'html' }];
    offsets.offsets = { ...made.offsets };
    offsets.reservedVariantBits = made.reservedVariantBits;
    offsets.variantOffsets = new Map(made.variantOffsets);
  };
  return context;
}

// Tailwind's PostCSS plugin with a given context in place of the one it would make from the configuration.
function tailwindWith(context) {
  return { postcssPlugin: 'tailwindcss', plugins: [(root, result) => processTailwindFeatures(() => () => context)(root, result)] };
}

// A style sheet with layers (or a configuration of its own) becomes part of the context Tailwind makes, which
// also rewrites it: such a sheet gets a context of its own per page, as Tailwind's own plugin makes it.
function reusable(css) {
  return !/@(layer|responsive|variants|config)\b/.test(css);
}

// Tailwind's own plugin keeps a context per configuration and page: nothing of one page may stay for the next.
function forgetPages() {
  contextMap.clear();
  configContextMap.clear();
  contextSourcesMap.clear();
}

async function compileAlone(config, request) {
  try {
    const result = await postcss([tailwindcss(translate.v3Config(config, request.content, request.screens, { typography, plugin })), formatNodes, autoprefixer()])
      .process(request.tailwindCSS, { from: undefined });
    return result.css;
  } finally {
    forgetPages();
  }
}

async function compile(request) {
  const config = globalThis.tailwindConfig;
  if (request.getFullConfig)
    return JSON.stringify(fullConfig(resolveConfig(translate.v3Config(config, request.content, request.screens, { typography, plugin }))));
  if (!reusable(request.tailwindCSS)) return compileAlone(config, request);
  const key = `${JSON.stringify(config)}\n${JSON.stringify(request.screens || {})}\n${request.tailwindCSS}`;
  let context = contexts.get(key);
  if (context)
    contexts.delete(key);
  else
    context = reusableContext(config, request.screens, request.tailwindCSS);
  context.reset(request.content);
  const result = await postcss([tailwindWith(context), formatNodes, autoprefixer()]).process(request.tailwindCSS, { from: undefined });
  // Kept only once a page went through: a context that threw may be half way through its state.
  contexts.set(key, context);
  if (contexts.size > contextLimit) contexts.delete(contexts.keys().next().value);
  return result.css;
}

tn.run = function (request) {
  return compile(request).then(
    (output) => { request.output = output; },
    (error) => { request.errorDescription = describe(error); });
};
