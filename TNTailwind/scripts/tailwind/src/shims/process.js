// The Node `process` that Tailwind and PostCSS read: an environment without variables, a fixed working folder.
export const process = {
  env: {},
  argv: [],
  platform: 'browser',
  version: 'v20.0.0',
  versions: { node: '20.0.0' },
  cwd: () => '/',
  emitWarning: () => {},
  hrtime: Object.assign(() => [0, 0], { bigint: () => 0n }),
  stdout: { write: () => true },
  stderr: { write: () => true },
  on: () => {},
  nextTick: (callback, ...args) => Promise.resolve().then(() => callback(...args)),
};
