// A stand-in for the host application's MCP endpoint built from the official SDK: Streamable HTTP with
// sessions on a loopback port, logging every request it gets.
import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { isInitializeRequest } from '@modelcontextprotocol/sdk/types.js';
import { z } from 'zod';

function makeServer() {
  const server = new McpServer({ name: 'zelvo-test-endpoint', version: '1.0.0' }, { capabilities: { logging: {} } });
  server.registerTool(
    'echo',
    { description: 'Returns its text', inputSchema: { text: z.string() } },
    async ({ text }) => ({ content: [{ type: 'text', text }] }),
  );
  // Sends a notification inside the reply's event stream before the result.
  server.registerTool(
    'notify',
    { description: 'Logs, then answers', inputSchema: { text: z.string() } },
    async ({ text }, extra) => {
      await extra.sendNotification({ method: 'notifications/message', params: { level: 'info', data: `before ${text}` } });
      return { content: [{ type: 'text', text: `after ${text}` }] };
    },
  );
  return server;
}

/** Starts the endpoint; resolves to { url, log, forgetSessions(), close() }. */
export async function startEndpoint({ host = '127.0.0.1', port = 0 } = {}) {
  const transports = new Map();
  const log = [];

  const httpServer = http.createServer(async (req, res) => {
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const raw = Buffer.concat(chunks).toString('utf8');
    let body;
    try {
      body = raw ? JSON.parse(raw) : undefined;
    } catch {
      res.writeHead(400).end();
      return;
    }
    const sessionId = req.headers['mcp-session-id'];
    const entry = {
      method: req.method,
      sessionId,
      protocolVersion: req.headers['mcp-protocol-version'],
      body,
      status: undefined,
    };
    log.push(entry);
    res.on('finish', () => { entry.status = res.statusCode; });

    let transport;
    if (sessionId) {
      transport = transports.get(sessionId);
      if (!transport) {
        res.writeHead(404, { 'content-type': 'application/json' })
          .end(JSON.stringify({ jsonrpc: '2.0', error: { code: -32001, message: 'Session not found' }, id: null }));
        return;
      }
    } else if (req.method === 'POST' && isInitializeRequest(body)) {
      transport = new StreamableHTTPServerTransport({
        sessionIdGenerator: () => randomUUID(),
        onsessioninitialized: (id) => transports.set(id, transport),
      });
      transport.onclose = () => transports.delete(transport.sessionId);
      await makeServer().connect(transport);
    } else {
      res.writeHead(400).end();
      return;
    }
    await transport.handleRequest(req, res, body);
  });

  await new Promise((resolve) => httpServer.listen(port, host, resolve));
  const address = httpServer.address();
  return {
    url: `http://${host}:${address.port}/mcp`,
    log,
    /** As after a restart of the host application: every session is unknown from now on. */
    forgetSessions() {
      transports.clear();
    },
    async close() {
      httpServer.closeAllConnections();
      await new Promise((resolve) => httpServer.close(resolve));
    },
  };
}
