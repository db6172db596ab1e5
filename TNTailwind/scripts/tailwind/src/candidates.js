// Candidate class names in a page, for Tailwind 4 (its native scanner cannot run in the engine). Tailwind
// ignores candidates that name no utility, so finding more is harmless; every class must be found.
const separators = new Set([' ', '\t', '\n', '\r', '\f', '"', "'", '`', '<', '>', '{', '}', ';', '=', '\\']);

export function extractCandidates(content) {
  const found = new Set();
  let start = -1;
  let depth = 0;
  const push = (token) => {
    if (!token) return;
    found.add(token);
    // A class written at the end of a sentence or list ("p-4," "p-4.") or after a colon ("class:p-4").
    const trimmed = token.replace(/[,.:]+$/, '');
    if (trimmed && trimmed !== token) found.add(trimmed);
  };
  for (let i = 0; i <= content.length; i++) {
    const c = i < content.length ? content[i] : ' ';
    if (depth > 0) {
      if (c === '[' || c === '(') depth++;
      else if (c === ']' || c === ')') depth--;
      else if (c === ' ' || c === '\n' || c === '\t' || c === '\r') {
        depth = 0;
        push(content.slice(start, i));
        start = -1;
      }
      continue;
    }
    if (separators.has(c)) {
      if (start >= 0) push(content.slice(start, i));
      start = -1;
      continue;
    }
    if (start < 0) start = i;
    if (c === '[' || c === '(') depth = 1;
  }
  return [...found];
}
