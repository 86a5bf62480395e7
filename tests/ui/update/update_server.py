#!/usr/bin/env python3
"""A stand-in for Quorlane's update service, for the update tests.

Listens on 127.0.0.1 on a free port, prints the port on the first line of its
output and serves until its parent process ends. The first segment of each path
names the scenario, so a test picks one by the service address it gives:

  /<scenario>/plugin-info/Kelvra.txt     the version text ("long": a mebibyte of it;
                                         "cut-off": a 200 reply that ends early)
  /<scenario>/plugin-files/a/<name>.zip  the archive (only Kelvra-<platform>.zip exists; see
                                         archive() for the scenarios)
  GET /log                               one line per request so far: method, path, Accept header

  update_server.py [--platform NAME]     serves Kelvra-NAME.zip (default Linux)
  update_server.py --platform NAME --start FILE
                                         serves in the background until --stop FILE,
                                         writing the port, then its process id, to FILE
                                         (for test programs that cannot read its output:
                                         Windows programs under Wine)

Every reply ends when its client goes, and a hanging one when the server stops.
"""

import argparse
import os
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARCHIVE_NAME = "Kelvra-Linux.zip"
ARCHIVE_SIZE = 300000

# Replies sent in pieces of so many bytes, one every PIECE_PAUSE seconds: "steady"
# takes about 3.7 s for the archive, "trickle" about 15 s.
STEADY_PIECE = 4096
TRICKLE_PIECE = 1024
PIECE_PAUSE = 0.05

# One byte over the program's size limit for a download.
HUGE_SIZE = 256 * 1024 * 1024 + 1

# The large reply: the archive this many times over, about the size of today's
# Windows archive.
LARGE_REPEATS = 66

# Every reply after which the server closes the connection says so, so that no client
# keeps it for another request.
CLOSING = [("Connection", "close")]

VERSIONS = {
    "current": b"1.0.0",
    "current-line-break": b"1.0.0\n",
    "newer": b"1.1.0",
    "older": b"0.9.2",
    "byte-order-mark": b"\xef\xbb\xbf",
}

stopping = threading.Event()
log_lock = threading.Lock()
request_log = []


def archive_bytes():
    # The tests compute the same bytes: (i * i + 7 * i) mod 251.
    return bytes((i * i + 7 * i) % 251 for i in range(ARCHIVE_SIZE))


ARCHIVE = archive_bytes()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, length=None, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def hang(self):
        stopping.wait(120)
        self.close_connection = True

    def keep_sending(self, pieces):
        """Writes the pieces until they run out, the client goes or the server stops."""
        try:
            for piece in pieces:
                if stopping.is_set():
                    break
                self.wfile.write(piece)
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    @staticmethod
    def paced(data, size):
        for i in range(0, len(data), size):
            yield data[i : i + size]
            stopping.wait(PIECE_PAUSE)

    def send_whole(self, data, announced):
        """A 200 reply of the data, with its length announced or ended by closing."""
        self.send_response(200)
        if announced:
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        return self

    def do_GET(self):
        if self.path == "/log":
            with log_lock:
                text = "".join(line + "\n" for line in request_log)
            self.reply(200, text.encode())
        else:
            self.route("GET")  # a redirected POST comes back as a GET

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length > 0:
            self.rfile.read(length)
        self.route("POST")

    def route(self, method):
        with log_lock:
            request_log.append("%s %s %s" % (method, self.path, self.headers.get("Accept", "")))

        parts = self.path.split("/", 2)
        scenario, rest = (parts[1], "/" + parts[2]) if len(parts) == 3 else ("", self.path)

        if rest == "/plugin-info/Kelvra.txt":
            self.version(scenario)
        elif rest.startswith("/plugin-files/a/"):
            self.archive(scenario, rest[len("/plugin-files/a/"):])
        else:
            self.reply(404, b"no such page")

    def version(self, scenario):
        if scenario == "hang":
            self.hang()
        elif scenario == "long":
            self.reply(200, b"2" * (1 << 20))
        elif scenario == "cut-off":
            self.reply(200, b"1.1.0", length=100, headers=CLOSING)
            self.close_connection = True
        elif scenario in VERSIONS:
            self.reply(200, VERSIONS[scenario])
        else:
            self.reply(404, b"1.1.0")

    def archive(self, scenario, name):
        """The archive as the scenario sends it: "missing" 404; "truncated" half, then
        closed; "stall" 2000 bytes, then nothing; "hang" no reply; "steady" and
        "trickle" in paced pieces; "large" and "large-unannounced" the archive 66 times
        over, with and without its length; "unannounced" without its length; "huge" a
        length over the program's limit, then a block and closed; "redirect" and "redirect-loop"; else whole."""
        if name != ARCHIVE_NAME or scenario == "missing":
            self.reply(404, b"<html><body>Not found</body></html>")
        elif scenario == "truncated":
            self.reply(200, ARCHIVE[: ARCHIVE_SIZE // 2], length=ARCHIVE_SIZE, headers=CLOSING)
            self.close_connection = True
        elif scenario == "stall":
            self.reply(200, ARCHIVE[:2000], length=ARCHIVE_SIZE, headers=CLOSING)
            self.hang()
        elif scenario == "hang":
            self.hang()
        elif scenario in ("steady", "trickle"):
            piece = STEADY_PIECE if scenario == "steady" else TRICKLE_PIECE
            self.send_whole(ARCHIVE, True).keep_sending(self.paced(ARCHIVE, piece))
        elif scenario in ("large", "large-unannounced"):
            large = ARCHIVE * LARGE_REPEATS
            self.send_whole(large, scenario == "large").keep_sending(self.paced(large, 1 << 20))
        elif scenario == "unannounced":
            # No length: the body ends where the connection does.
            self.send_whole(ARCHIVE, False).keep_sending([ARCHIVE])
        elif scenario == "huge":
            # The announcement is what a client refuses: the body stops after a block,
            # so that none reads (or drains, as Wine's WinINet does when it closes a
            # reply of a known length) 256 MiB.
            self.reply(200, bytes(65536), length=HUGE_SIZE, headers=CLOSING)
            self.close_connection = True
        elif scenario == "redirect-loop":
            self.reply(302, b"", headers=[("Location", self.path)])
        elif scenario == "redirect":
            self.reply(302, b"", headers=[("Location", "/newer/plugin-files/a/" + name)])
        else:
            self.reply(200, ARCHIVE)


def watch_parent(server, parent):
    while os.getppid() == parent:
        time.sleep(0.2)
    stopping.set()
    server.shutdown()


def serve(server):
    try:
        server.serve_forever()
    finally:
        stopping.set()


def start_in_background(server, file):
    if os.fork() != 0:
        # Returns once the server has said where it listens.
        for _ in range(100):
            if os.path.exists(file):
                return
            time.sleep(0.1)
        sys.exit("the server did not start")
    os.setsid()
    with open(file + ".tmp", "w") as out:
        out.write("%d\n%d\n" % (server.server_address[1], os.getpid()))
    os.replace(file + ".tmp", file)
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    serve(server)


def stop_background(file):
    try:
        with open(file) as text:
            pid = int(text.read().split()[1])
        os.kill(pid, signal.SIGTERM)
    except (OSError, IndexError, ValueError):
        pass
    if os.path.exists(file):
        os.remove(file)


def main():
    global ARCHIVE_NAME
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--platform", default="Linux")
    arguments.add_argument("--start")
    arguments.add_argument("--stop")
    options = arguments.parse_args()
    if options.stop:
        stop_background(options.stop)
        return 0
    ARCHIVE_NAME = "Kelvra-%s.zip" % options.platform

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if options.start:
        start_in_background(server, options.start)
        return 0
    print(server.server_address[1], flush=True)
    threading.Thread(target=watch_parent, args=(server, os.getppid()), daemon=True).start()
    serve(server)


if __name__ == "__main__":
    sys.exit(main())
