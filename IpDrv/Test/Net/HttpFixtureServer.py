#!/usr/bin/env python3
"""The HTTP server of the download tests: serves the files of a folder on
127.0.0.1 and answers a few hostile paths.

usage: HttpFixtureServer.py <folder> <portfile>
Writes the bound port into <portfile> once it listens.

  /redirect-file/...   302 to file:///etc/passwd
  /redirect-ftp/...    302 to ftp://127.0.0.1/x
  /redirect-loop/...   302 to itself
  /redirect-ok/<name>  302 to /<name>
  /stall/...           headers and one byte, then silence
  anything else        the file of that name in the folder, else 404
"""
import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def redirect(self, where):
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        path = self.path
        if path.startswith("/redirect-file/"):
            return self.redirect("file:///etc/passwd")
        if path.startswith("/redirect-ftp/"):
            return self.redirect("ftp://127.0.0.1/x")
        if path.startswith("/redirect-loop/"):
            return self.redirect(path)
        if path.startswith("/redirect-ok/"):
            return self.redirect("/" + path[len("/redirect-ok/"):])
        if path.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            time.sleep(60)
            return
        return super().do_GET()


def main():
    folder, portfile = sys.argv[1], sys.argv[2]
    os.chdir(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(portfile + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(portfile + ".tmp", portfile)
    server.serve_forever()


if __name__ == "__main__":
    main()
