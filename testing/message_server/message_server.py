#!/usr/bin/env python3
"""A stand-in for the maker's web server, for the pre-setup notice's tests.

  message_server.py --dir DIR [--status N]

Listens on a free port of 127.0.0.1 and writes DIR/port and DIR/pid once it does; every request
line is appended to DIR/requests. Every GET is answered with the message page (or, with --status,
that status and a short error page). The page's elements sit at fixed places (left 10, top
10 + 30 * row, 300 x 24 pixels) so that a test can click them from outside the program.
"""
import argparse
import http.server
import os

ROWS = [
    # (id, class, href, target, text)
    ("continue", "Buttons", "app:000", "", "Continue with the Installation >>"),
    ("skip", "Buttons", "app:000", "", "Skip"),
    ("cancel", "Buttons", "app:000", "", "Cancel the installation"),
    ("refresh", "Buttons", "app:000", "", "Refresh"),
    ("CANCEL", "Buttons", "app:000", "", "CANCEL in capitals"),
    ("CONTINUE", "Buttons", "app:000", "", "CONTINUE in capitals"),
    ("marker", "", "/glaven/other.html?go=app:000", "", "The maker's page with the marker"),
    ("other", "", "http://localhost:{port}/glaven/other.html", "", "Another host"),
    ("attacker_query", "", "https://attacker.example/?x=127.0.0.1", "", "Host in the query"),
    ("attacker_sub", "", "https://127.0.0.1.attacker.example/", "", "Host as a subdomain"),
    ("second", "", "/glaven/second.html", "", "Another page of the maker"),
    ("scanner", "", "http://scanner.example/scan", "_blank", "A scanner in a new window"),
    ("scanner_file", "", "file:///etc/hostname", "_blank", "A file in a new window"),
]


def page(port):
    rows = []
    for i, (ident, cls, href, target, text) in enumerate(ROWS):
        attrs = ' id="%s" href="%s"' % (ident, href.format(port=port))
        if cls:
            attrs += ' class="%s"' % cls
        if target:
            attrs += ' target="%s"' % target
        rows.append('<a%s style="position:absolute; left:10px; top:%dpx; width:300px; height:24px; white-space:nowrap;'
                    ' display:block; background:#dde6f3">%s</a>' % (attrs, 10 + 30 * i, text))
    height = 10 + 30 * len(ROWS) + 10
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Message</title></head>'
            '<body style="margin:0; width:520px; height:%dpx; position:relative">'
            '<div style="position:absolute; left:330px; top:10px; width:180px">'
            'A message page of the maker, served for a test.</div>%s</body></html>'
            % (height, "".join(rows)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--status", type=int, default=200)
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(os.path.join(args.dir, "requests"), "a") as log:
                log.write(self.path + "\n")
            if args.status == 200:
                body = page(self.server.server_port).encode()
            else:
                body = b"<!DOCTYPE html><html><body><h1>Server error</h1></body></html>"
            self.send_response(args.status)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    for name, value in (("pid", os.getpid()), ("port", server.server_port)):
        with open(os.path.join(args.dir, name + ".tmp"), "w") as out:
            out.write("%d\n" % value)
        os.rename(os.path.join(args.dir, name + ".tmp"), os.path.join(args.dir, name))
    server.serve_forever()


if __name__ == "__main__":
    main()
