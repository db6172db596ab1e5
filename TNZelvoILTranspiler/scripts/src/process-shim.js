// The CSS libraries read a few settings from Node's process object; the script context has none.
export const process = { env: {}, cwd: () => "/" };
