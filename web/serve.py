#!/usr/bin/env python3
"""Serves the site folder on the loopback address: gzip for browsers that take it, and the MIME types
WebAssembly streaming needs. Usage: serve.py SITE [--port N] [--host ADDR]"""
import argparse
import functools
import gzip
import http.server
import io
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}
COMPRESSED = {".html", ".js", ".wasm", ".data", ".json", ".webmanifest"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    # A file's compressed bytes, made once per file and modification time.
    cache = {}

    def send_head(self):
        path = self.translate_path(self.path)
        ext = os.path.splitext(path)[1]
        if (ext not in COMPRESSED or not os.path.isfile(path)
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().send_head()
        stamp = os.stat(path).st_mtime_ns
        key = (path, stamp)
        body = Handler.cache.get(key)
        if body is None:
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), 6)
            Handler.cache[key] = body
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, format, *args):
        if os.environ.get("ROBOT_GAME_SERVE_QUIET") != "1":
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--host", default="127.0.0.1")
    opts = parser.parse_args()
    if not os.path.isfile(os.path.join(opts.site, "index.html")):
        sys.exit("serve: no index.html in " + opts.site)
    handler = functools.partial(Handler, directory=opts.site)
    server = http.server.ThreadingHTTPServer((opts.host, opts.port), handler)
    print(f"serving {opts.site} on http://{opts.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
