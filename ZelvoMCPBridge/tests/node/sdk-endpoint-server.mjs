// Runs the SDK endpoint as a process of its own (for benchmarks): prints its URL on the first line of
// standard output and stops when standard input ends.
import { startEndpoint } from './sdk-endpoint.mjs';

const endpoint = await startEndpoint();
process.stdout.write(`${endpoint.url}\n`);
process.stdin.resume();
process.stdin.on('end', async () => {
  await endpoint.close();
  process.exit(0);
});
