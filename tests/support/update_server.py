#!/usr/bin/env python3
"""A small web server on 127.0.0.1 for the update check's tests.

Serves the files below ROOT, over TLS when a certificate and its key are given, and prints the
port it listens on as its first line. Each request's path is appended to ROOT/requests.log, and
how each answer ended to ROOT/ends.log ("PATH complete BYTES" or "PATH closed BYTES": the client
closed the connection after BYTES of the body had been sent; for a header flood, of the headers).
ROOT/behaviour.json, read at every request, may give a path another answer:
  {"/path": {"status": 404}}                   that status, with a short page
  {"/path": {"status": 300, "body": true}}     that status with the file as its body, no Location
  {"/path": {"cut": true}}                     the headers promise the whole file, half is sent
  {"/path": {"redirect": "http://host/x"}}     302 to that address
  {"/path": {"redirect": "/x", "status": 307}} that redirect status to that address
  {"/path": {"hold": "/some/file"}}            the answer waits until that file exists
  {"/path": {"size": 1000}}                    that many bytes, with their length
  {"/path": {"size": 1000, "no_length": true}} that many bytes, ended by closing the connection
  {"/path": {"endless": true}}                 a chunked answer that never ends
  {"/path": {"chunked": 1000, "chunk": 10}}    that many bytes in chunks of that size
  {"/path": {"trickle": 0.1}}                  one byte every 0.1 s, of a million promised
  {"/path": {"header_flood": "lines"}}         a status line, then header lines without end
  {"/path": {"header_flood": "value"}}         a status line, then one header value without end
  {"/path": {"size": 1000, "stall_after": 100}} that length promised, that much sent, then the
                                               connection kept open until the client closes it
                                               ("closed") or for 60 s ("complete")
  {"/path": {"gzip": 1000}}                    that many zero bytes, gzip-encoded as they are sent,
                                               ended by closing the connection
  {"/path": {"gzip": 1000, "window_bits": 15}} the same as "deflate" (15: zlib data, -15: bare)
usage: update_server.py ROOT [CERTIFICATE KEY]
"""
import http.server
import json
import os
import ssl
import sys
import time
import zlib

root = sys.argv[1]
FILLER = b"x" * 65536


def behaviour(path):
    try:
        with open(os.path.join(root, "behaviour.json"), encoding="utf-8") as f:
            return json.load(f).get(path, {})
    except FileNotFoundError:
        return {}


def log_line(name, line):
    with open(os.path.join(root, name), "a", encoding="utf-8") as log:
        log.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log_line("requests.log", self.path)
        rule = behaviour(self.path)
        self.sent = 0
        try:
            self.answer(rule)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            log_line("ends.log", "%s closed %d" % (self.path, self.sent))
            self.close_connection = True
            return
        log_line("ends.log", "%s complete %d" % (self.path, self.sent))

    def send_body(self, data):
        self.wfile.write(data)
        self.sent += len(data)

    def send_filler(self, size):
        while size > 0:
            piece = FILLER[: min(size, len(FILLER))]
            self.send_body(piece)
            size -= len(piece)

    # Counts what it sends as the body, so that the log tells how much of the flood went out.
    def header_flood(self, kind):
        self.send_body(b"HTTP/1.1 200 OK\r\n")
        if kind == "value":
            self.send_body(b"X-Flood: ")
            line = b"a" * 65536
        else:
            line = b"X-Flood: " + b"a" * 1000 + b"\r\n"
        piece = line * (65536 // len(line) + 1)
        while True:
            self.send_body(piece)

    # The client's close shows as the end of what it sends.
    def wait_for_close(self):
        self.wfile.flush()
        self.connection.settimeout(60)
        try:
            while self.connection.recv(65536):
                pass
        except TimeoutError:
            return
        raise ConnectionResetError

    def send_packed_zeros(self, size, bits):
        packer = zlib.compressobj(9, zlib.DEFLATED, bits)
        zeros = bytes(1 << 20)
        while size > 0:
            packed = packer.compress(zeros[: min(size, len(zeros))])
            size -= min(size, len(zeros))
            if packed:
                self.send_body(packed)
        self.send_body(packer.flush())

    def answer(self, rule):
        if "hold" in rule:
            deadline = time.monotonic() + 60
            while not os.path.exists(rule["hold"]) and time.monotonic() < deadline:
                time.sleep(0.02)
        if "redirect" in rule:
            self.send_response(rule.get("status", 302))
            self.send_header("Location", rule["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "header_flood" in rule:
            self.header_flood(rule["header_flood"])
        if "gzip" in rule:
            self.send_response(200)
            bits = rule.get("window_bits", 31)
            self.send_header("Content-Encoding", "gzip" if bits == 31 else "deflate")
            self.send_header("Connection", "close")
            self.end_headers()
            self.send_packed_zeros(rule["gzip"], bits)
            return
        if "status" in rule and not rule.get("body"):
            self.send_error(rule["status"])
            return
        if "stall_after" in rule:
            self.send_response(200)
            self.send_header("Content-Length", str(rule["size"]))
            self.end_headers()
            self.send_filler(rule["stall_after"])
            self.wait_for_close()
            return
        if "size" in rule:
            self.send_response(200)
            if rule.get("no_length"):
                self.send_header("Connection", "close")
            else:
                self.send_header("Content-Length", str(rule["size"]))
            self.end_headers()
            self.send_filler(rule["size"])
            return
        if "chunked" in rule:
            self.protocol_version = "HTTP/1.1"
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            size, chunk = rule["chunked"], rule["chunk"]
            whole, rest = divmod(size, chunk)
            framed = (b"%x\r\n" % chunk + FILLER[:chunk] + b"\r\n") * whole
            if rest:
                framed += b"%x\r\n" % rest + FILLER[:rest] + b"\r\n"
            self.wfile.write(framed + b"0\r\n\r\n")
            self.sent += size
            self.close_connection = True
            return
        if rule.get("endless"):
            self.protocol_version = "HTTP/1.1"
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"%x\r\n" % len(FILLER) + FILLER + b"\r\n"
            while True:
                self.wfile.write(chunk)
                self.sent += len(FILLER)
        if "trickle" in rule:
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            while True:
                self.send_body(b"x")
                time.sleep(rule["trickle"])
        name = os.path.join(root, self.path.lstrip("/"))
        if not os.path.isfile(name):
            self.send_error(404)
            return
        with open(name, "rb") as f:
            body = f.read()
        self.send_response(rule.get("status", 200))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.send_body(body[: len(body) // 2] if rule.get("cut") else body)
        self.wfile.flush()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
