#!/usr/bin/env python3
"""A small web server on 127.0.0.1 for the update check's tests.

Serves the files below ROOT, over TLS when a certificate and its key are given, and prints the
port it listens on as its first line. Each request's path is appended to ROOT/requests.log.
ROOT/behaviour.json, read at every request, may give a path another answer:
  {"/path": {"status": 404}}                   that status, with a short page
  {"/path": {"cut": true}}                     the headers promise the whole file, half is sent
  {"/path": {"redirect": "http://host/x"}}     302 to that address
  {"/path": {"hold": "/some/file"}}            the answer waits until that file exists
usage: update_server.py ROOT [CERTIFICATE KEY]
"""
import http.server
import json
import os
import ssl
import sys
import time

root = sys.argv[1]


def behaviour(path):
    try:
        with open(os.path.join(root, "behaviour.json"), encoding="utf-8") as f:
            return json.load(f).get(path, {})
    except FileNotFoundError:
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        rule = behaviour(self.path)
        if "hold" in rule:
            deadline = time.monotonic() + 60
            while not os.path.exists(rule["hold"]) and time.monotonic() < deadline:
                time.sleep(0.02)
        if "redirect" in rule:
            self.send_response(302)
            self.send_header("Location", rule["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "status" in rule:
            self.send_error(rule["status"])
            return
        name = os.path.join(root, self.path.lstrip("/"))
        if not os.path.isfile(name):
            self.send_error(404)
            return
        with open(name, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2] if rule.get("cut") else body)
        self.wfile.flush()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
