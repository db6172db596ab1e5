// The official SDK on both sides of the bridge: its client starts the bridge over stdio, its server is
// the endpoint. Usage: node sdk-relay.mjs <path of ZelvoMCPBridge>. Exit 0 when every check passed.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { LoggingMessageNotificationSchema } from '@modelcontextprotocol/sdk/types.js';
import { startEndpoint } from './sdk-endpoint.mjs';

const deadline = setTimeout(() => {
  console.error('sdk-relay: timed out');
  process.exit(2);
}, 60_000);

async function waitFor(condition, what) {
  const end = Date.now() + 10_000;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const bridgePath = process.argv[2];
const endpoint = await startEndpoint();
const transport = new StdioClientTransport({
  command: bridgePath,
  env: { ...process.env, ZELVO_MCP_URL: endpoint.url },
  stderr: 'inherit',
});
const client = new Client({ name: 'zelvo-bridge-test', version: '1.0.0' });
const notes = [];
client.setNotificationHandler(LoggingMessageNotificationSchema, (notification) => notes.push(notification.params.data));

try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, 'zelvo-test-endpoint');

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name).sort(), ['echo', 'notify']);

  const echoed = await client.callTool({ name: 'echo', arguments: { text: 'héllo ✓ "quoted"\nline' } });
  assert.equal(echoed.content[0].text, 'héllo ✓ "quoted"\nline');

  const notified = await client.callTool({ name: 'notify', arguments: { text: 'x' } });
  assert.equal(notified.content[0].text, 'after x');
  assert.deepEqual(notes, ['before x']);

  const initialize = endpoint.log[0];
  assert.equal(initialize.body.method, 'initialize');
  assert.equal(initialize.sessionId, undefined);
  const session = endpoint.log[1].sessionId;
  assert.ok(session, 'the POST after initialize carries the session id');
  for (const entry of endpoint.log.slice(1)) {
    assert.equal(entry.method, 'POST');
    assert.equal(entry.sessionId, session);
    assert.ok(entry.protocolVersion, `protocol version on ${JSON.stringify(entry.body)}`);
  }

  // The endpoint forgets the session; the next call goes through a replay the client never sees.
  endpoint.forgetSessions();
  const before = endpoint.log.length;
  const afterLoss = await client.callTool({ name: 'echo', arguments: { text: 'again' } });
  assert.equal(afterLoss.content[0].text, 'again');
  const replay = endpoint.log.slice(before);
  assert.deepEqual(
    replay.map((entry) => [entry.body.method, entry.status]),
    [['tools/call', 404], ['initialize', 200], ['notifications/initialized', 202], ['tools/call', 200]],
  );
  assert.equal(replay[0].sessionId, session);
  assert.equal(replay[1].sessionId, undefined);
  assert.deepEqual(replay[1].body, initialize.body, 'the stored initialize is replayed unchanged');
  const newSession = replay[2].sessionId;
  assert.ok(newSession && newSession !== session);
  assert.equal(replay[3].sessionId, newSession);
  assert.equal(replay[3].protocolVersion, replay[0].protocolVersion);

  // Closing stdin ends the session with a DELETE.
  await client.close();
  await waitFor(() => endpoint.log.some((entry) => entry.method === 'DELETE'), 'the DELETE');
  const del = endpoint.log.find((entry) => entry.method === 'DELETE');
  assert.equal(del.sessionId, newSession);
} catch (error) {
  console.error('sdk-relay: FAILED', error);
  console.error('endpoint log:', JSON.stringify(endpoint.log, null, 1));
  process.exitCode = 1;
} finally {
  await client.close().catch(() => {});
  await endpoint.close();
  clearTimeout(deadline);
}
if (!process.exitCode) console.log('sdk-relay: all checks passed');
