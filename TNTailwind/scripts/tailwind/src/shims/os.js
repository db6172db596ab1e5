export const EOL = '\n';
export function platform() { return 'browser'; }
export function homedir() { return '/'; }
export function tmpdir() { return '/tmp'; }
export default { EOL, platform, homedir, tmpdir };
