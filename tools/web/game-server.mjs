// A game server of its own for the browser test: tangle-server --web SITE on a free loopback
// port with throw-away settings and database (the development sign-in, as on loopback).
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes } from "node:crypto";

// listen "0.0.0.0:0": a server others reach (the development verifier then needs
// --insecure-dev-identity, and the server gives clients no keys).
export async function startGameServer(program, site, { listen = "127.0.0.1:0", extra = [] } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "tangle-web-server-"));
  const secret = () => randomBytes(18).toString("base64url");
  writeFileSync(join(dir, "settings.json"), JSON.stringify({
    app_id: "tangle-web-test", app_secret: secret(), identity_key: secret(), store_key: secret(),
    web_client_id: "tangle-web-test.local", token_lifetime_seconds: 3600,
  }), { mode: 0o600 });
  const child = spawn(program, ["--web", site, "--listen", listen, ...extra,
    "--settings", join(dir, "settings.json"), "--db", join(dir, "server.db")],
    { stdio: ["ignore", "pipe", "pipe"] });
  const log = [];
  child.stderr.on("data", (d) => log.push(...d.toString().trim().split("\n")));
  const port = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d.toString();
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve(Number(line));
    });
    child.on("exit", (code) => reject(new Error(`tangle-server ended (${code}): ${log.join(" | ")}`)));
  });
  return { port, log, close: () => child.kill("SIGTERM") };
}
