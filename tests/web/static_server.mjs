// A static server on 127.0.0.1 over a folder, as a web server serves a
// site: the page tests' and the page benchmark's.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
                ".png": "image/png", ".txt": "text/plain", ".webmanifest": "application/manifest+json" };

export class Server {
  constructor(root) {
    this.root = root;
    this.port = 0;
    this.server = null;
  }

  async start() {
    this.server = http.createServer((request, response) => {
      const url = new URL(request.url, "http://127.0.0.1");
      let file = path.join(this.root, decodeURIComponent(url.pathname));
      if (url.pathname.endsWith("/")) file = path.join(file, "index.html");
      if (!file.startsWith(this.root + path.sep)) {
        response.writeHead(403).end();
        return;
      }
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
        response.end(data);
      });
    });
    await new Promise((resolve) => this.server.listen(this.port, "127.0.0.1", resolve));
    this.port = this.server.address().port;
  }

  async stop() {
    this.server.closeAllConnections();
    await new Promise((resolve) => this.server.close(resolve));
  }

  url(p) {
    return `http://127.0.0.1:${this.port}/${p}`;
  }
}
