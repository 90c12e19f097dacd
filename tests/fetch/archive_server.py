#!/usr/bin/env python3
"""The tests' own archive: an HTTP server on 127.0.0.1 (a port the system
picks, printed on the first line of standard output) serving a folder in the
archives' layout, with faults injected by the first part of the path.

  /PATH                   the file ROOT/PATH (or ROOT/PATH.gz unpacked), with
                          Range requests (bytes=N-) answered 206
  /f/FAULTS/PATH          the same file, the i-th request of this URL taking
                          the i-th of the comma-separated FAULTS, the later ones
                          served plainly:
     ok        the file
     500       status 500
     404       status 404 (every time, not only once)
     html      status 200 and an HTML error page
     cut       the whole length announced, 30 % sent, the connection closed
     stall     30 % sent, then nothing for 5 s (a client timeout fires)
     hang      30 % sent, then nothing for 120 s (the client is killed)
     damaged   status 200, the right length, its second half zeros
     redirect  302 to /PATH
     slow      the file in ten parts a tenth of a second apart

Every request is logged to --log as "METHOD URL RANGE STATUS", one a line.
"""
import argparse
import gzip
import http.server
import os
import socketserver
import sys
import threading
import time

counts = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # the log below instead of standard error
        pass

    def log(self, status):
        with lock, open(self.server.log_path, "a") as log:
            log.write("%s %s %s %d\n" % (self.command, self.path, self.headers.get("Range", "-"), status))

    def reply(self, status, body=b"", content_type="application/octet-stream", headers=()):
        self.log(status)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def file(self, path):
        full = os.path.realpath(os.path.join(self.server.root, path))
        if not full.startswith(self.server.root + os.sep):
            return None
        if os.path.isfile(full):
            with open(full, "rb") as f:
                return f.read()
        if os.path.isfile(full + ".gz"):
            with gzip.open(full + ".gz", "rb") as f:
                return f.read()
        return None

    def do_GET(self):
        path = self.path.lstrip("/")
        fault = "ok"
        if path.startswith("f/"):
            _, faults, path = path.split("/", 2)
            with lock:
                n = counts.get(self.path, 0)
                counts[self.path] = n + 1
            faults = faults.split(",")
            fault = faults[n] if n < len(faults) else "ok"
        body = self.file(path)
        if fault == "404" or body is None:
            return self.reply(404, b"<html><body>Not Found</body></html>\n", "text/html")
        if fault == "500":
            return self.reply(500, b"<html><body>Internal Server Error</body></html>\n", "text/html")
        if fault == "html":
            return self.reply(200, b"<!DOCTYPE html>\n<html><head><title>Service unavailable</title></head></html>\n",
                              "text/html")
        if fault == "redirect":
            return self.reply(302, b"", headers=[("Location", "/" + path)])
        if fault == "damaged":
            half = len(body) // 2
            return self.reply(200, body[:half] + bytes(len(body) - half))
        start = 0
        wanted = self.headers.get("Range")
        if wanted and wanted.startswith("bytes=") and wanted.endswith("-"):
            start = int(wanted[6:-1])
            if start >= len(body):
                return self.reply(416, b"", headers=[("Content-Range", "bytes */%d" % len(body))])
        if fault == "slow":
            self.log(200)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for part in range(10):
                self.wfile.write(body[len(body) * part // 10:len(body) * (part + 1) // 10])
                self.wfile.flush()
                time.sleep(0.1)
            return
        if fault in ("cut", "stall", "hang"):
            self.log(206 if start else 200)
            self.send_response(206 if start else 200)
            self.send_header("Content-Length", str(len(body) - start))
            if start:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
            self.end_headers()
            self.wfile.write(body[start:start + (len(body) - start) * 3 // 10])
            self.wfile.flush()
            if fault != "cut":
                time.sleep(5 if fault == "stall" else 120)
            self.close_connection = True
            return
        if start:
            return self.reply(206, body[start:], headers=[("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1,
                                                                                                 len(body)))])
        return self.reply(200, body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--log", required=True)
    options = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.root = os.path.realpath(options.root)
    server.log_path = options.log
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
