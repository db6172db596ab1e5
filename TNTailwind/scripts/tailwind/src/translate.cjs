'use strict';
// Turns a request (configuration, page text, screens) into Tailwind's input. The processor scripts and the
// tests' runs of the official command-line tools both go through here, so they compile the same input.

// The screens with a container width, smallest first.
function containerScreens(screens) {
  return Object.entries(screens || {})
    .filter(([, entry]) => entry && entry.screenMinWidth !== undefined && entry.containerMaxWidth)
    .map(([name, entry]) => ({ name, min: Number(entry.screenMinWidth), max: String(entry.containerMaxWidth) }))
    .filter((screen) => Number.isFinite(screen.min))
    .sort((a, b) => a.min - b.min || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

// `text-shadow-<token>` from theme.textShadow and `text-shadow-[…]`: Tailwind 3 has no text shadows.
function textShadowPlugin(plugin) {
  return plugin(({ matchUtilities, theme }) => {
    matchUtilities({ 'text-shadow': (value) => ({ textShadow: value }) }, { values: theme('textShadow') || {} });
  });
}

// `.container` is full width and, from each screen's minimum width up, at most its container width.
function containerPlugin(plugin, screens) {
  return plugin(({ addComponents }) => {
    const rules = { '.container': { width: '100%' } };
    for (const screen of screens)
      rules[`@media (min-width: ${screen.min}px)`] = { '.container': { maxWidth: screen.max } };
    addComponents(rules);
  });
}

// Version 3: the configuration object with the page as its only content and the engine's plugins.
function v3Config(config, content, screens, deps) {
  const { legacyV3HoverOnTouch, ...rest } = config || {};
  const result = { ...rest, content: [{ raw: content, extension: 'html' }] };
  const containers = containerScreens(screens);
  const plugins = [deps.typography, textShadowPlugin(deps.plugin)];
  if (containers.length) {
    result.corePlugins = { ...(result.corePlugins || {}), container: false };
    plugins.push(containerPlugin(deps.plugin, containers));
  }
  result.plugins = plugins;
  return result;
}

// Version 4: the configuration as Tailwind's compatibility layer reads it.
function v4Config(config) {
  const { legacyV3HoverOnTouch, ...rest } = config || {};
  return rest;
}

// Version 4: the input style sheet. `configPath` names the configuration module, `sources` the lines that
// tell the compiler where the page is (none for the engine, which hands it the candidates itself).
function v4Input(config, screens, { configPath, sources = '' }) {
  const lines = ['@import "tailwindcss" source(none);', `@config "${configPath}";`, '@plugin "@tailwindcss/typography";'];
  if (sources) lines.push(sources);
  if (config && config.legacyV3HoverOnTouch) lines.push('@custom-variant hover (&:hover);');
  const containers = containerScreens(screens);
  if (containers.length) {
    const body = containers.map((screen) => `  @media (min-width: ${screen.min}px) {\n    max-width: ${screen.max};\n  }`);
    lines.push(`@utility container {\n  width: 100%;\n${body.join('\n')}\n}`);
  }
  return lines.join('\n') + '\n';
}

module.exports = { containerScreens, textShadowPlugin, containerPlugin, v3Config, v4Config, v4Input };
