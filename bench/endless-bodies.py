#!/usr/bin/env python3
"""Serves seeded random endless bodies on 127.0.0.1 to the media backend's own
read of a URL (bench/media_read_probe, one run per body) and sums up what the
read took: bytes served, the probe's peak resident size, its wall time, and
the bodies whose probe died by a signal.

  bench/endless-bodies.py --count 600 --first-seed 1000 --jobs 3
  bench/endless-bodies.py --seeds 17,42 --repeat 6

Every body is endless and is written as fast as the client reads it, with no
length (it ends only when the client closes). Its kind and every byte of it
follow from its seed alone, so a seed names the same body on every run:

  random          random bytes
  zeros           zero bytes
  movie-repeat    a real movie's bytes over and over
  moov-cut-random an MP4 start whose moov is cut at a random byte, then
                  random bytes
  moov-cut-zeros  the same, then zero bytes
  head-random     an MP4 start with its moov whole, then an mdat of no stated
                  end filled with random bytes
"""

import argparse
import http.server
import json
import os
import random
import signal
import socketserver
import statistics
import struct
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
KINDS = ["random", "zeros", "movie-repeat", "moov-cut-random", "moov-cut-zeros", "head-random"]
BLOCK = 1 << 20
POOL = 64 << 20  # random bytes the random blocks are taken from


def boxes(data):
    """The top-level boxes of an MP4 file: (type, offset, size)."""
    at, found = 0, []
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8:
            break
        found.append((kind.decode("latin-1"), at, size))
        at += size
    return found


class Bodies:
    def __init__(self, movie):
        self.movie = movie
        layout = {kind: (at, size) for kind, at, size in boxes(movie)}
        if "moov" not in layout or "mdat" not in layout:
            sys.exit("the movie needs a moov and an mdat box")
        self.moov = layout["moov"]
        self.mdat_at = layout["mdat"][0]
        self.pool = random.Random(0x5EED).randbytes(POOL)
        self.zeros = bytes(BLOCK)
        reps = BLOCK // len(movie) + 2
        self.tiled = movie * reps

    def describe(self, seed):
        """The body of `seed`: its kind, the finite head and what follows it."""
        rng = random.Random(seed)
        kind = rng.choice(KINDS)
        if kind in ("random", "zeros", "movie-repeat"):
            return kind, b"", {"random": "random", "zeros": "zeros", "movie-repeat": "movie"}[kind], None
        if kind == "head-random":
            # An mdat of size 0 runs to the end of the file, which never comes.
            return kind, self.movie[:self.mdat_at] + struct.pack(">I4s", 0, b"mdat"), "random", None
        moov_at, moov_size = self.moov
        cut = rng.randrange(moov_at + 8, moov_at + moov_size)
        return kind, self.movie[:cut], "random" if kind == "moov-cut-random" else "zeros", cut

    def tail_block(self, seed, fill, index, offset):
        """The `index`th block of a body's endless part; `offset` is where
        the endless part starts in the body (for the movie's phase)."""
        if fill == "zeros":
            return self.zeros
        if fill == "movie":
            start = (offset + index * BLOCK) % len(self.movie)
            return self.tiled[start:start + BLOCK]
        start = (seed * 2654435761 + index * 40503 * 4099) % (POOL - BLOCK)
        return self.pool[start:start + BLOCK]


class Counters:
    def __init__(self):
        self.lock = threading.Lock()
        self.sent = {}
        self.open = {}
        self.idle = threading.Condition(self.lock)

    def start(self, key):
        with self.lock:
            self.open[key] = self.open.get(key, 0) + 1

    def add(self, key, count):
        with self.lock:
            self.sent[key] = self.sent.get(key, 0) + count

    def finish(self, key):
        with self.lock:
            self.open[key] -= 1
            self.idle.notify_all()

    def settle(self, key, timeout):
        """Bytes served for `key` once no connection of it is open (or
        `timeout` has passed)."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while self.open.get(key, 0) > 0:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self.idle.wait(left)
            return self.sent.get(key, 0), self.open.get(key, 0)


def make_handler(bodies, counters):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            # /body/<seed>/<run>.mp4
            parts = self.path.split("/")
            if len(parts) != 4 or parts[1] != "body":
                self.send_error(404)
                return
            seed = int(parts[2])
            key = (seed, parts[3])
            _, head, fill, _ = bodies.describe(seed)
            counters.start(key)
            try:
                self.send_response(200)
                self.send_header("Content-Type", "video/mp4")
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.flush()
                sock = self.connection
                if head:
                    sock.sendall(head)
                    counters.add(key, len(head))
                index = 0
                while True:
                    block = bodies.tail_block(seed, fill, index, len(head))
                    sock.sendall(block)
                    counters.add(key, len(block))
                    index += 1
            except (BrokenPipeError, ConnectionResetError, OSError):
                pass
            finally:
                self.close_connection = True
                counters.finish(key)

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def percentile(values, share):
    """Nearest-rank percentile of `values` (0 < share <= 1)."""
    ordered = sorted(values)
    rank = max(1, -(-int(share * len(ordered) * 1000) // 1000))
    return ordered[min(len(ordered), rank) - 1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--probe", default=os.path.join(ROOT, "build/dev/bench/media_read_probe"))
    parser.add_argument("--movie", default=os.path.join(ROOT, "tests/media/fixtures/clip-h264.mp4"))
    parser.add_argument("--seeds", help="comma-separated seeds (instead of --count/--first-seed)")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--first-seed", type=int, default=None, help="default: a random one, printed")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each body")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--timeout-ms", type=int, default=None, help="the probe's frame time-out")
    parser.add_argument("--reads", type=int, default=1,
                        help="reads of each body at once in one probe, as a chat's clips start together")
    parser.add_argument("--kill-after", type=float, default=180, help="seconds before a probe counts as hung")
    parser.add_argument("--log", help="write one JSON line per run here")
    parser.add_argument("--minutes", type=float, default=None,
                        help="start no body after this many minutes (the bodies not started are not counted)")
    parser.add_argument("--serve", type=int, metavar="PORT",
                        help="only serve the bodies on this port (at /body/<seed>/<any>.mp4) until interrupted")
    args = parser.parse_args()

    with open(args.movie, "rb") as f:
        bodies = Bodies(f.read())
    if args.seeds:
        seeds = [int(s) for s in args.seeds.split(",") if s]
    else:
        first = args.first_seed if args.first_seed is not None else random.SystemRandom().randrange(1 << 30)
        seeds = list(range(first, first + args.count))
        print(f"seeds {first}..{first + args.count - 1}", flush=True)

    counters = Counters()
    server = Server(("127.0.0.1", args.serve or 0), make_handler(bodies, counters))
    if args.serve:
        print(f"serving http://127.0.0.1:{args.serve}/body/<seed>/<run>.mp4", flush=True)
        server.serve_forever()
        return 0
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    run_started = time.monotonic()
    log = open(args.log, "w") if args.log else None
    log_lock = threading.Lock()
    runs = [(seed, run) for seed in seeds for run in range(args.repeat)]
    done = [0]

    def one(item):
        seed, run = item
        if args.minutes is not None and time.monotonic() - run_started > args.minutes * 60:
            return None
        kind, _, _, cut = bodies.describe(seed)
        key = (seed, f"{run}.mp4")
        url = f"http://127.0.0.1:{port}/body/{seed}/{run}.mp4"
        command = [args.probe, url]
        if args.timeout_ms or args.reads > 1:
            command += [str(args.timeout_ms or 10000), str(args.reads)]
        body_started = time.monotonic()
        try:
            proc = subprocess.run(command, env=env, capture_output=True, timeout=args.kill_after)
            code, out, err = proc.returncode, proc.stdout, proc.stderr
        except subprocess.TimeoutExpired as expired:
            code, out, err = "hung", expired.stdout or b"", expired.stderr or b""
        wall = time.monotonic() - body_started
        served, still_open = counters.settle(key, 30)
        result = {"seed": seed, "run": run, "kind": kind, "cut": cut, "served": served,
                  "exit": code, "wall_s": round(wall, 2)}
        if still_open:
            result["open_after_exit"] = still_open
        lines = [l for l in out.decode(errors="replace").splitlines() if l.startswith("{")]
        if lines:
            probe = json.loads(lines[-1])
            result.update(frame=probe["frame"], ms=probe["ms"], peak_rss_kib=probe["peak_rss_kib"])
        if isinstance(code, int) and code < 0:
            result["signal"] = signal.Signals(-code).name
            tail = [l for l in err.decode(errors="replace").splitlines() if l.strip()][-3:]
            result["stderr_tail"] = tail
        with log_lock:
            done[0] += 1
            if log:
                log.write(json.dumps(result) + "\n")
                log.flush()
            if done[0] % 50 == 0:
                print(f"{done[0]}/{len(runs)} bodies", flush=True)
        return result

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = [r for r in pool.map(one, runs) if r is not None]
    elapsed = time.monotonic() - run_started
    server.shutdown()

    measured = [r for r in results if "peak_rss_kib" in r]
    crashes = [r for r in results if "signal" in r]
    other = [r for r in results if r["exit"] != 0 and "signal" not in r]
    mb = 1e6
    print(f"\n{len(results)} runs of {len({r['seed'] for r in results})} bodies in {elapsed / 60:.1f} min, {args.jobs} at a time")
    if results:
        served = [r["served"] for r in results]
        print("bytes served  median {:.1f} MB  99th {:,.0f} MB  max {:,.0f} MB".format(
            statistics.median(served) / mb, percentile(served, 0.99) / mb, max(served) / mb))
    if measured:
        rss = [r["peak_rss_kib"] * 1024 for r in measured]
        ms = [r["ms"] for r in measured]
        print("peak RSS      median {:.1f} MB  99th {:.0f} MB  max {:.0f} MB".format(
            statistics.median(rss) / mb, percentile(rss, 0.99) / mb, max(rss) / mb))
        print("read time     median {:.1f} s  max {:.1f} s".format(statistics.median(ms) / 1000, max(ms) / 1000))
        print(f"frames        {sum(1 for r in measured if r['frame'])}")
    by_kind = {}
    for r in results:
        by_kind.setdefault(r["kind"], []).append(r)
    for kind in KINDS:
        rs = by_kind.get(kind, [])
        if rs:
            print("  {:16} {:5} bodies  served max {:,.0f} MB  crashes {}".format(
                kind, len(rs), max(r["served"] for r in rs) / mb, sum(1 for r in rs if "signal" in r)))
    print(f"crashes       {len(crashes)}" + (": " + ", ".join(
        f"seed {r['seed']} ({r['kind']}, cut {r['cut']}, {r['signal']})" for r in crashes) if crashes else ""))
    if other:
        print(f"other exits   {len(other)}: " + ", ".join(f"seed {r['seed']} ({r['exit']})" for r in other))
    if log:
        log.close()
    return 1 if crashes or other else 0


if __name__ == "__main__":
    sys.exit(main())
