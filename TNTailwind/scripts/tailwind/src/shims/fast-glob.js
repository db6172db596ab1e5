// Content comes in the request, never from files: no pattern matches anything.
function sync() { return []; }
async function glob() { return []; }
glob.sync = sync;
glob.escapePath = (path) => path;
glob.isDynamicPattern = () => false;
glob.generateTasks = () => [];
export default glob;
