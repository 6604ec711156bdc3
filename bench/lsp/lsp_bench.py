#!/usr/bin/env python3
"""Times a language server on one source file: from the start of the
process to the first completion answer, the latency of completion
requests at positions spread over the file, and the server's memory.

  lsp_bench.py --server zu|clangd --root DIR --file FILE [--requests 200]
               [--zu PATH] [--cache DIR] [--warm]

--warm first runs a session that waits for zu's scans to end, so that the
measured session starts on a scanned tree. Prints one JSON line.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time


class Server:
    def __init__(self, command, env):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env)
        self.next_id = 0
        self.progress_ended = 0

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError("the server ended")
            line = line.strip()
            if not line:
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        message = json.loads(self.process.stdout.read(length))
        if "method" in message and "id" in message:
            self.send({"jsonrpc": "2.0", "id": message["id"], "result": None})
        if message.get("method") == "$/progress" and message["params"]["value"].get("kind") == "end":
            self.progress_ended += 1
        return message

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            message = self.read()
            if message.get("id") == self.next_id and "method" not in message:
                return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def memory_kb(self):
        fields = {}
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])

    def close(self):
        try:
            self.request("shutdown", None)
            self.notify("exit", None)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()


def positions_of(text, count):
    """Positions just after '->' or '.' before a name, spread over the file."""
    found = []
    lines = text.split("\n")
    for number, line in enumerate(lines):
        if line.lstrip().startswith("#"):
            continue
        for match in re.finditer(r"(->|\.)[A-Za-z_]", line):
            if "//" in line[:match.start()] or '"' in line[:match.start()]:
                continue
            found.append((number, match.start() + len(match.group(1))))
    if not found:
        sys.exit("no member access in the file")
    step = max(1, len(found) // count)
    chosen = found[::step][:count]
    while len(chosen) < count:
        chosen += found[:count - len(chosen)]
    return chosen


def utf16_column(line, byte_column):
    return len(line.encode()[:byte_column].decode("utf-8", "replace").encode("utf-16-le")) // 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", choices=["zu", "clangd"], required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--file", required=True)
    parser.add_argument("--requests", type=int, default=200)
    parser.add_argument("--zu", default="zu")
    parser.add_argument("--clangd", default="clangd-14")
    parser.add_argument("--cache", default=None)
    parser.add_argument("--warm", action="store_true")
    args = parser.parse_args()

    env = dict(os.environ)
    if args.cache:
        env["XDG_CACHE_HOME"] = args.cache
    command = [args.zu, "lsp"] if args.server == "zu" else [args.clangd, "--log=error"]
    root_uri = "file://" + os.path.abspath(args.root)
    file_uri = "file://" + os.path.abspath(args.file)
    with open(args.file, encoding="utf-8", errors="replace") as source:
        text = source.read()
    lines = text.split("\n")
    initialize = {"processId": os.getpid(), "rootUri": root_uri,
                  "workspaceFolders": [{"uri": root_uri, "name": "bench"}],
                  "capabilities": {"window": {"workDoneProgress": True},
                                   "textDocument": {"completion": {"completionItem": {"snippetSupport": False}}}}}

    if args.warm and args.server == "zu":
        server = Server(command, env)
        server.request("initialize", initialize)
        server.notify("initialized", {})
        expected = 2 if any(os.path.exists(os.path.join(args.root, n)) for n in ("zu.json", ".zu")) else 1
        while server.progress_ended < expected:
            server.read()
        server.close()

    positions = positions_of(text, args.requests)
    started = time.monotonic()
    server = Server(command, env)
    server.request("initialize", initialize)
    server.notify("initialized", {})
    server.notify("textDocument/didOpen", {"textDocument": {"uri": file_uri, "languageId": "cpp",
                                                            "version": 1, "text": text}})

    def complete(line, column):
        answer = server.request("textDocument/completion", {
            "textDocument": {"uri": file_uri},
            "position": {"line": line, "character": utf16_column(lines[line], column)}})
        result = answer.get("result") or {}
        items = result.get("items", []) if isinstance(result, dict) else result
        return len(items)

    first_items = complete(*positions[0])
    first_ms = (time.monotonic() - started) * 1000

    latencies = []
    answered = 0
    for line, column in positions:
        begin = time.monotonic()
        count = complete(line, column)
        latencies.append((time.monotonic() - begin) * 1000)
        answered += count > 0
    rss, peak = server.memory_kb()
    server.close()
    latencies.sort()
    p95 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.95))]
    print(json.dumps({
        "server": args.server, "file": os.path.basename(args.file), "lines": len(lines),
        "first_answer_ms": round(first_ms, 1), "first_items": first_items,
        "requests": len(latencies), "answered_non_empty": answered,
        "p50_ms": round(statistics.median(latencies), 2), "p95_ms": round(p95, 2),
        "rss_mb": round(rss / 1024, 1), "peak_rss_mb": round(peak / 1024, 1)}))


if __name__ == "__main__":
    main()
