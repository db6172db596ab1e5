#!/usr/bin/python3
"""Loopback HTTPS stand-in for the cloud services the client talks to, written from the services' public
documentation with Python's standard library only:

- the identity pool (JSON 1.1, X-Amz-Target AWSCognitoIdentityService.GetId / GetCredentialsForIdentity),
- the user pool (AWSCognitoIdentityProviderService.*), scripted by user name,
- a REST API that recomputes every request's Signature Version 4 with hmac and answers 403 on a mismatch,
- a GraphQL endpoint at /graphql that checks the Authorization header.

Usage: cloud_standin.py CERT KEY. Prints "PORT <n>" once listening, then serves until killed or until its
standard input closes. GET /__control/state gives what it has seen and issued (tests read it to check what
was sent and to look for secrets in their own output).
"""
import base64
import hashlib
import hmac
import json
import os
import re
import secrets
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {
    "connections": 0,
    "getId": 0,
    "getCredentials": 0,
    "credentialLifetime": 3600,
    "tokenLifetime": 3600,
    "identityLogins": [],      # per GetCredentialsForIdentity: the Logins entry (provider -> True) or None
    "apiCalls": [],            # per signed API call: method, raw target, body, whether authenticated
    "userPoolCalls": [],       # per user pool call: target and body (with secrets as sent)
    "graphql": [],             # per GraphQL call: the request body (the last hundred)
    "secrets": [],             # every token and key issued, for tests that look for leaks
    "ws": [],                  # per real-time connection: the subscription's name and the client's messages
    "connectionTimeoutMs": 2000,  # acknowledged to real-time clients; keep-alives come four times as often
}
CREDENTIALS = {}  # access key -> (secret, session token, expiration, authenticated, identity)
ISSUED_TOKENS = {}  # ID/access token -> user
REFRESH_TOKENS = {}  # refresh token -> user
SESSIONS = {}  # challenge session -> [user, wrong answers]
REVOKED = set()
REFUSE_REFRESH = set()

# Users of the user pool, by name: how their calls behave.
USERS = {
    "alice": {"email": "alice@example.com", "sub": "sub-alice-0001"},
    "bob": {"sub": "sub-bob-0002"},  # no e-mail attribute
    "direct": {"email": "direct@example.com", "sub": "sub-direct-0003", "noChallenge": True},
}
FAILING = {
    "ghost": ("UserNotFoundException", "User does not exist."),
    "pending": ("UserNotConfirmedException", "User is not confirmed."),
    "busy": ("LimitExceededException", "Attempt limit exceeded, please try after some time."),
}
CHALLENGE_ANSWER = "1234"
GRAPHQL_USERS = set()


def note_secret(value):
    with LOCK:
        STATE["secrets"].append(value)
    return value


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def jwt(claims):
    header = b64url(json.dumps({"alg": "none", "typ": "JWT"}).encode())
    body = b64url(json.dumps(claims).encode())
    return header + "." + body + "." + b64url(secrets.token_bytes(16))


def uri_encode(text, keep_slash):
    safe = "/" if keep_slash else ""
    return urllib.parse.quote(text, safe=safe + "~")


def normalise(path):
    out = []
    for segment in path.split("/"):
        if segment == "..":
            if out:
                out.pop()
        elif segment not in ("", "."):
            out.append(segment)
    text = "/" + "/".join(out)
    if out and (path.endswith("/") or path.endswith("/.") or path.endswith("/..")):
        text += "/"
    return text


def collapse(value):
    return " ".join(value.split())


def sign_key(secret, date, region, service):
    key = hmac.new(("AWS4" + secret).encode(), date.encode(), hashlib.sha256).digest()
    for part in (region, service, "aws4_request"):
        key = hmac.new(key, part.encode(), hashlib.sha256).digest()
    return key


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A reply's status line, headers and body leave in one write when the handler is done with it (the server
    # flushes after each request): written piecemeal, the client woke once for the headers and again for the
    # body, or once for both, depending on who ran first, and each reply's time with it.
    wbufsize = -1

    def setup(self):
        super().setup()
        # Replies larger than the write buffer go out in several writes: without this the rest waits for the
        # client's delayed ACK.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with LOCK:
            STATE["connections"] += 1

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json", extra=None):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()

    def do_DELETE(self):
        self.route()

    def route(self):
        body = self.read_body()
        path = self.path.split("?", 1)[0]
        target = self.headers.get("X-Amz-Target", "")
        if path == "/__control/state":
            with LOCK:
                return self.reply(200, STATE)
        if path == "/__control/set":
            with LOCK:
                STATE.update(json.loads(body))
            return self.reply(200, {})
        if path == "/__control/refuse-refresh":
            with LOCK:
                REFUSE_REFRESH.clear()
                REFUSE_REFRESH.update(json.loads(body))
            return self.reply(200, {})
        if target.startswith("AWSCognitoIdentityService."):
            return self.identity_pool(target.split(".", 1)[1], json.loads(body))
        if target.startswith("AWSCognitoIdentityProviderService."):
            return self.user_pool(target.split(".", 1)[1], body)
        if path == "/graphql":
            return self.graphql(body)
        return self.api(body)

    # Identity pool -------------------------------------------------------------------------------------
    def identity_pool(self, operation, request):
        logins = request.get("Logins")
        authenticated = None
        if logins:
            if len(logins) != 1:
                return self.reply(400, {"__type": "InvalidParameterException", "message": "one login expected"})
            provider, token = next(iter(logins.items()))
            user = ISSUED_TOKENS.get(token)
            if not provider.startswith("cognito-idp.") or user is None:
                return self.reply(400, {"__type": "NotAuthorizedException", "message": "Invalid login token."})
            authenticated = {"provider": provider, "user": user}
        if operation == "GetId":
            with LOCK:
                STATE["getId"] += 1
            identity = "us-east-1:" + (authenticated["user"] if authenticated else "guest-" + secrets.token_hex(4))
            return self.reply(200, {"IdentityId": identity})
        if operation == "GetCredentialsForIdentity":
            with LOCK:
                STATE["getCredentials"] += 1
                STATE["identityLogins"].append(authenticated)
                lifetime = STATE["credentialLifetime"]
            access = "ASIA" + secrets.token_hex(8).upper()
            secret = note_secret(secrets.token_urlsafe(30))
            token = note_secret(secrets.token_urlsafe(60))
            expiration = time.time() + lifetime
            CREDENTIALS[access] = (secret, token, expiration, authenticated is not None, request["IdentityId"])
            return self.reply(200, {"IdentityId": request["IdentityId"], "Credentials": {
                "AccessKeyId": access, "SecretKey": secret, "SessionToken": token, "Expiration": expiration}})
        return self.reply(400, {"__type": "UnknownOperationException"})

    # Signed REST API -------------------------------------------------------------------------------------
    def api(self, body):
        raw_path, _, raw_query = self.path.partition("?")
        if raw_path.startswith("/api/bench"):
            # The benchmark's path: the same small answer for signed and unsigned calls, no check.
            return self.reply(200, b'{"ok":true}')
        authorization = self.headers.get("Authorization", "")
        problem, authenticated = self.verify(raw_path, raw_query, body, authorization)
        if problem:
            return self.reply(403, {"message": problem})
        with LOCK:
            STATE["apiCalls"].append({"method": self.command, "target": self.path, "authenticated": authenticated})
        if raw_path.endswith("/missing"):
            return self.reply(404, b"the missing page's own body", "text/plain")
        if raw_path.endswith("/redirect"):
            port = self.server.server_address[1]
            return self.reply(302, b"", "text/plain", {"Location": "https://127.0.0.1:%d/api/echo" % port})
        return self.reply(200, {
            "method": self.command,
            "path": raw_path,
            "query": raw_query,
            "body": body.decode("utf-8", "replace"),
            "hasBody": "Content-Length" in self.headers or "Transfer-Encoding" in self.headers,
            "authenticated": authenticated,
        })

    def verify(self, raw_path, raw_query, body, authorization):
        prefix = "AWS4-HMAC-SHA256 "
        if not authorization.startswith(prefix):
            return "no Signature Version 4 authorization", False
        fields = dict(part.strip().split("=", 1) for part in authorization[len(prefix):].split(","))
        access, date, region, service, terminator = fields["Credential"].split("/")
        if service != "execute-api" or terminator != "aws4_request":
            return "wrong credential scope", False
        known = CREDENTIALS.get(access)
        if not known:
            return "unknown access key", False
        secret, token, expiration, authenticated, _ = known
        if time.time() > expiration:
            return "expired credentials", False
        if self.headers.get("X-Amz-Security-Token") != token:
            return "wrong security token", False
        signed = fields["SignedHeaders"].split(";")
        if "x-amz-security-token" not in signed or "host" not in signed:
            return "host and security token must be signed", False
        amz_date = self.headers.get("X-Amz-Date", "")
        if amz_date[:8] != date:
            return "date mismatch", False
        pairs = []
        for item in raw_query.split("&") if raw_query else []:
            name, _, value = item.partition("=")
            pairs.append((uri_encode(urllib.parse.unquote(name), False), uri_encode(urllib.parse.unquote(value), False)))
        canonical_query = "&".join(n + "=" + v for n, v in sorted(pairs))
        headers = "".join(h + ":" + ",".join(collapse(v) for v in self.headers.get_all(h, [])) + "\n" for h in signed)
        canonical = "\n".join([self.command, uri_encode(normalise(raw_path), True), canonical_query, headers,
                               ";".join(signed), hashlib.sha256(body).hexdigest()])
        scope = "/".join([date, region, service, "aws4_request"])
        to_sign = "\n".join(["AWS4-HMAC-SHA256", amz_date, scope, hashlib.sha256(canonical.encode()).hexdigest()])
        expected = hmac.new(sign_key(secret, date, region, service), to_sign.encode(), hashlib.sha256).hexdigest()
        if not hmac.compare_digest(expected, fields["Signature"]):
            return "signature mismatch", False
        return None, authenticated

    # User pool -----------------------------------------------------------------------------------------
    def tokens(self, user, with_refresh=True):
        now = int(time.time())
        with LOCK:
            lifetime = STATE["tokenLifetime"]
        claims = {"sub": USERS[user]["sub"], "cognito:username": user, "iat": now, "exp": now + lifetime}
        id_token = note_secret(jwt(dict(claims, token_use="id")))
        access_token = note_secret(jwt(dict(claims, token_use="access")))
        ISSUED_TOKENS[id_token] = user
        ISSUED_TOKENS[access_token] = user
        result = {"IdToken": id_token, "AccessToken": access_token, "ExpiresIn": lifetime, "TokenType": "Bearer"}
        if with_refresh:
            refresh = note_secret(secrets.token_urlsafe(40))
            REFRESH_TOKENS[refresh] = user
            result["RefreshToken"] = refresh
        return result

    def user_pool(self, operation, raw):
        if self.headers.get("Authorization"):
            return self.reply(400, {"__type": "InvalidParameterException", "message": "unsigned calls expected"})
        request = json.loads(raw)
        with LOCK:
            STATE["userPoolCalls"].append({"target": operation, "body": request})
        name = request.get("Username") or (request.get("AuthParameters") or {}).get("USERNAME") \
            or (request.get("ChallengeResponses") or {}).get("USERNAME")
        if name == "broken":
            return self.reply(500, b"internal failure", "text/plain")
        if name in FAILING:
            kind, message = FAILING[name]
            return self.reply(400, {"__type": kind, "message": message})
        if operation == "SignUp":
            if name in USERS:
                return self.reply(400, {"__type": "UsernameExistsException", "message": "User already exists"})
            return self.reply(200, {"UserConfirmed": False, "UserSub": "sub-new"})
        if operation == "InitiateAuth":
            flow = request.get("AuthFlow")
            if flow == "CUSTOM_AUTH":
                if name not in USERS:
                    return self.reply(400, {"__type": "UserNotFoundException", "message": "User does not exist."})
                if USERS[name].get("noChallenge"):
                    return self.reply(200, {"AuthenticationResult": self.tokens(name), "ChallengeParameters": {}})
                session = secrets.token_urlsafe(24)
                SESSIONS[session] = [name, 0]
                return self.reply(200, {"ChallengeName": "CUSTOM_CHALLENGE", "Session": session,
                                        "ChallengeParameters": {"USERNAME": name}})
            if flow == "REFRESH_TOKEN_AUTH":
                refresh = request["AuthParameters"].get("REFRESH_TOKEN")
                user = REFRESH_TOKENS.get(refresh)
                with LOCK:
                    refused = user in REFUSE_REFRESH
                if user is None or refresh in REVOKED or refused:
                    return self.reply(400, {"__type": "NotAuthorizedException", "message": "Refresh Token has been revoked"})
                return self.reply(200, {"AuthenticationResult": self.tokens(user, with_refresh=False)})
            return self.reply(400, {"__type": "InvalidParameterException", "message": "unsupported flow"})
        if operation == "RespondToAuthChallenge":
            session = SESSIONS.pop(request.get("Session"), None)
            if session is None or request.get("ChallengeName") != "CUSTOM_CHALLENGE":
                return self.reply(400, {"__type": "NotAuthorizedException", "message": "Invalid session for the user."})
            user, wrong = session
            if request["ChallengeResponses"].get("ANSWER") == CHALLENGE_ANSWER:
                return self.reply(200, {"AuthenticationResult": self.tokens(user), "ChallengeParameters": {}})
            if wrong + 1 >= 3:
                return self.reply(400, {"__type": "NotAuthorizedException", "message": "Incorrect username or password."})
            fresh = secrets.token_urlsafe(24)
            SESSIONS[fresh] = [user, wrong + 1]
            return self.reply(200, {"ChallengeName": "CUSTOM_CHALLENGE", "Session": fresh,
                                    "ChallengeParameters": {"USERNAME": user}})
        if operation == "GetUser":
            user = ISSUED_TOKENS.get(request.get("AccessToken"))
            if user is None:
                return self.reply(400, {"__type": "NotAuthorizedException", "message": "Invalid Access Token"})
            attributes = [{"Name": "sub", "Value": USERS[user]["sub"]}]
            if "email" in USERS[user]:
                attributes.append({"Name": "email", "Value": USERS[user]["email"]})
            return self.reply(200, {"Username": user, "UserAttributes": attributes})
        if operation == "RevokeToken":
            REVOKED.add(request.get("Token"))
            return self.reply(200, {})
        return self.reply(400, {"__type": "InvalidParameterException", "message": "unknown operation"})

    # GraphQL -------------------------------------------------------------------------------------------
    def graphql(self, raw):
        token = self.headers.get("Authorization", "")
        if ISSUED_TOKENS.get(token) is None:
            return self.reply(401, {"errors": [{"errorType": "UnauthorizedException", "message": "Valid authorization header not provided."}]})
        request = json.loads(raw)
        with LOCK:
            # The last hundred only: a benchmark sends hundreds of thousands, and a list that grows through the
            # run makes the collector's passes, and so the replies, slower and slower.
            calls = STATE["graphql"]
            calls.append(request)
            if len(calls) > 100:
                del calls[0]
        document = request.get("query", "")
        # The document names the scripted answer: "query <name> ...".
        match = re.match(r"\s*\w+\s+(\w+)", document)
        name = match.group(1) if match else ""
        answers = {
            "Value": (200, {"data": {"item": {"id": "7", "name": "seven"}}}),
            "Echo": (200, {"data": {"variables": request.get("variables")}}),
            "Nested": (200, {"data": {"a": {"b": {"id": "inner", "name": "deep"}, "other": 1}}}),
            "Partial": (200, {"data": {"item": {"id": "7", "name": "seven"}},
                              "errors": [{"message": "A", "path": ["item"]}, {"message": "B"}]}),
            "OnlyErrors": (200, {"data": None, "errors": [{"message": "A", "locations": []}, {"message": "B"}]}),
            "EmptyErrors": (200, {"errors": []}),
            "WrongShape": (200, {"data": {"item": {"id": 7}}}),
            "Rejected": (400, {"errors": [{"errorType": "ValidationError", "message": "Field 'x' undefined"}]}),
            "Broken": (502, {"message": "bad gateway"}),
        }
        status, answer = answers.get(name, (200, {"data": None, "errors": [{"message": "unknown document"}]}))
        return self.reply(status, answer)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that refuse the certificate or hang up are part of the tests


# Real-time GraphQL (WebSocket, subprotocol "graphql-ws"), scripted by the subscription's name ------------
def subscription_name(start):
    try:
        document = json.loads(start["payload"]["data"]).get("query", "")
    except (KeyError, TypeError, ValueError):
        return ""
    match = re.match(r"\s*\w+\s+(\w+)", document)
    return match.group(1) if match else ""


async def realtime(ws, path):
    import asyncio
    import websockets
    with LOCK:
        STATE.setdefault("ws", []).append({"events": [], "subprotocol": ws.subprotocol})
        record = STATE["ws"][-1]

    def note(event):
        with LOCK:
            record["events"].append(event)

    query = urllib.parse.parse_qs(urllib.parse.urlparse(path).query)
    try:
        header = json.loads(base64.b64decode(query["header"][0]))
        payload = json.loads(base64.b64decode(query["payload"][0]))
    except (KeyError, ValueError):
        await ws.close(1002, "no header")
        return
    if not path.startswith("/graphql/realtime") or payload != {} or ISSUED_TOKENS.get(header.get("Authorization")) is None:
        await ws.send(json.dumps({"type": "connection_error", "payload": {"errors": [{"message": "Unauthorized"}]}}))
        await ws.close()
        return
    try:
        init = json.loads(await ws.recv())
        note(init["type"])
        with LOCK:
            timeout_ms = STATE["connectionTimeoutMs"]
        await ws.send(json.dumps({"type": "connection_ack", "payload": {"connectionTimeoutMs": timeout_ms}}))
        start = json.loads(await ws.recv())
        note(start["type"])
        name = subscription_name(start)
        with LOCK:
            record["name"] = name
            attempt = sum(1 for c in STATE["ws"] if c.get("name") == name)
        sid = start["id"]
        token = start["payload"]["extensions"]["authorization"]["Authorization"]
        if ISSUED_TOKENS.get(token) is None:
            await ws.send(json.dumps({"type": "error", "id": sid, "payload": {"errors": [{"message": "token refused"}]}}))
            return

        def data(value):
            return json.dumps({"type": "data", "id": sid, "payload": {"data": {"tick": value}}})

        async def keep_alive(interval=timeout_ms / 4000):
            while True:
                await asyncio.sleep(interval)
                await ws.send(json.dumps({"type": "ka"}))

        async def listen():
            async for message in ws:
                note(json.loads(message)["type"])

        if name == "StartError":
            await ws.send(json.dumps({"type": "error", "id": sid, "payload": {"errors": [{"errorType": "x", "message": "bad subscription"}]}}))
        else:
            await ws.send(json.dumps({"type": "start_ack", "id": sid}))
            if name == "DataErrors":
                await ws.send(json.dumps({"type": "data", "id": sid, "payload": {"data": None, "errors": [{"message": "E1"}, {"message": "E2"}]}}))
            elif name == "Complete":
                await ws.send(data({"n": 1}))
                await ws.send(json.dumps({"type": "complete", "id": sid}))
            elif name == "Silent" and attempt == 1:
                await ws.send(data({"n": 1}))
                await listen()  # and no keep-alive: the client has to give up after the acknowledged time-out
                return
            elif name == "Drop" and attempt == 1:
                await ws.send(data({"n": 1}))
                ws.transport.abort()  # no close frame: the connection is simply gone
                return
            elif name == "Flood":
                for n in range(int(json.loads(start["payload"]["data"]).get("variables", {}).get("count", 1000))):
                    await ws.send(data({"n": n}))
            else:
                first = 2 if name in ("Drop", "Silent") else 1
                for n in range(first, first + 3):
                    await ws.send(data({"n": n}))
            keeper = asyncio.ensure_future(keep_alive())
            try:
                await listen()
            finally:
                keeper.cancel()
    except websockets.ConnectionClosed:
        pass
    finally:
        note("close:%s" % ws.close_code)


def serve_realtime(cert, key, ready):
    import asyncio
    import logging
    import websockets
    logging.getLogger("websockets").setLevel(logging.CRITICAL)  # clients that hang up are part of the tests
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(websockets.serve(realtime, "127.0.0.1", 0, ssl=context, subprotocols=["graphql-ws"],
                                                      ping_interval=None))
    ready.append(server.sockets[0].getsockname()[1])
    loop.run_forever()


def main():
    cert, key = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake happens in the connection's own thread, so a client that refuses it stalls nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ready = []
    threading.Thread(target=serve_realtime, args=(cert, key, ready), daemon=True).start()
    while not ready:
        time.sleep(0.01)
    print("PORT %d %d" % (server.server_address[1], ready[0]), flush=True)
    # Ends with the test: its standard input closes when the test process goes.
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
