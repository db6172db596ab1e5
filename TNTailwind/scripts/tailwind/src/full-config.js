// The resolved configuration in the form of the engine's configuration JSON: "theme" with every section,
// colours as strings or flat objects of strings (no null, no function), deprecated colour aliases left out.
const deprecatedColors = new Set(['lightBlue', 'warmGray', 'trueGray', 'coolGray', 'blueGray']);

function plain(value) {
  if (typeof value === 'function' || value === undefined) return undefined;
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(plain).filter((item) => item !== undefined);
  const result = {};
  for (const key of Object.keys(value)) {
    const entry = plain(value[key]);
    if (entry !== undefined) result[key] = entry;
  }
  return result;
}

function colors(value) {
  const result = {};
  for (const name of Object.keys(value || {})) {
    if (deprecatedColors.has(name)) continue;
    let color;
    try {
      color = value[name];
    } catch {
      continue; // the deprecated aliases warn or throw when read
    }
    if (typeof color === 'string') result[name] = color;
    else if (color && typeof color === 'object') {
      const shades = {};
      for (const shade of Object.keys(color)) if (typeof color[shade] === 'string') shades[shade] = color[shade];
      result[name] = shades;
    }
  }
  return result;
}

export function fullConfig(resolved) {
  const theme = {};
  for (const key of Object.keys(resolved.theme || {})) {
    if (key === 'colors') theme.colors = colors(resolved.theme.colors);
    else {
      const value = plain(resolved.theme[key]);
      if (value !== undefined) theme[key] = value;
    }
  }
  const result = { theme };
  if (typeof resolved.darkMode === 'string') result.darkMode = resolved.darkMode;
  return result;
}
