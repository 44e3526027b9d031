#!/usr/bin/env python3
"""Runs `net_bench rtt` several times and prints each run's medians and the spread over the runs.

Within a run the four paths (remote call, echo call, bare ENet ping, bare ENet relay) are interleaved sample by
sample, so a change of the machine's load falls on all four alike; the runs themselves follow each other.

    python3 bench/rtt_runs.py [--runs 7] [--samples 1000] [--net-bench build/bench/net_bench]
                              [--pin none|apart|hosts|together] [-- more net_bench options]
    python3 bench/rtt_runs.py --config 'yield|none|' --config 'sleep|none|--poll-sleep-us 50'
    python3 bench/rtt_runs.py --config 'old|none||/tmp/net_bench.old' --config 'new|none|'
    python3 bench/rtt_runs.py --pin hosts -- --websocket

With net_bench's --websocket, each run also has the call and the echo between two room clients over the server's
WebSocket port, interleaved with the four others (ENet against WebSocket in the same run), and their ratios to the
calls over ENet.

With --config, each configuration (a label, a pin mode, net_bench options and optionally another net_bench
executable) runs once in every round, so the configurations share the machine's changing load; the summary has a
column each.

--pin apart puts net_bench, the room server and the two bare hosts on four different cores (the last four this
process may use), --pin hosts net_bench on one core and the server and both bare hosts together on another, --pin
together all on one; the affinity is set once the processes have started, so the set-up is not pinned. Prints the load average before each run, since other work on the machine moves the
figures.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

PATHS = [
    ("call", "remote call A->server->B->server->A"),
    ("echo", "echo call A->server->A"),
    ("ping", "bare ENet ping A->host->A"),
    ("relay", "bare ENet relay A->host->B->host->A"),
]
# Only in runs with net_bench's --websocket.
WEBSOCKET_PATHS = [
    ("wscall", "WebSocket call A->server->B->server->A"),
    ("wsecho", "WebSocket echo call A->server->A"),
]


def children(pid):
    """The pids of a process's children (all its threads' children)."""
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found += [int(p) for p in f.read().split()]
    except OSError:
        pass
    return found


def pin(process, mode):
    """Waits until net_bench has its three children, then sets the affinity of all four (and their threads)."""
    cores = sorted(os.sched_getaffinity(0))
    deadline = time.monotonic() + 10.0
    kids = []
    while time.monotonic() < deadline and process.poll() is None:
        kids = children(process.pid)
        if len(kids) >= 3:
            break
        time.sleep(0.02)
    everyone = [process.pid] + sorted(kids)  # net_bench, then its children in the order they started
    for i, pid in enumerate(everyone):
        if mode == "together" or len(cores) < 2:
            core = cores[-1]
        elif mode == "hosts":
            core = cores[-1] if i == 0 else cores[-2]
        else:
            core = cores[-(i % len(cores)) - 1]
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                os.sched_setaffinity(int(task), {core})
        except OSError:
            pass


def parse(text):
    """Medians and p99s of the paths from net_bench's output, in µs (the WebSocket ones when it ran them)."""
    run = {}
    for key, label in PATHS + WEBSOCKET_PATHS:
        m = re.search(re.escape(label) + r"\s+median\s+([\d.]+) us\s+p99\s+([\d.]+) us", text)
        if not m:
            if (key, label) in WEBSOCKET_PATHS:
                continue
            raise ValueError(f"no figure for '{label}' in:\n{text}")
        run[key] = float(m.group(1))
        run[key + "_p99"] = float(m.group(2))
    run["call/relay"] = run["call"] / run["relay"]
    run["call/ping"] = run["call"] / run["ping"]
    run["echo/ping"] = run["echo"] / run["ping"]
    if "wscall" in run:
        run["wscall/call"] = run["wscall"] / run["call"]
        run["wsecho/echo"] = run["wsecho"] / run["echo"]
    return run


def run_once(net_bench, samples, pin_mode, extra):
    command = [net_bench, "rtt", "--samples", str(samples)] + extra
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if pin_mode != "none":
        pin(process, pin_mode)
    try:
        out, _ = process.communicate(timeout=600)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        sys.exit("a run took longer than 10 minutes")
    if process.returncode != 0:
        sys.exit(f"net_bench exited with {process.returncode}:\n{out}")
    return parse(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--samples", type=int, default=1000)
    parser.add_argument("--net-bench", default=os.path.join(here, "..", "build", "bench", "net_bench"))
    parser.add_argument("--pin", choices=["none", "apart", "hosts", "together"], default="none")
    parser.add_argument("--config", action="append", default=[], metavar="LABEL|PIN|OPTIONS",
                        help="a configuration to compare (repeatable): its runs alternate with the others'")
    parser.add_argument("rest", nargs="*", help="further net_bench options, after --")
    args = parser.parse_args()
    if args.runs < 1 or args.samples < 10:
        parser.error("--runs must be at least 1 and --samples at least 10")
    if not os.access(args.net_bench, os.X_OK):
        parser.error(f"{args.net_bench} is not an executable (build the net_bench target)")
    configs = []
    for text in args.config:
        parts = text.split("|")
        if len(parts) not in (3, 4) or parts[1] not in ("none", "apart", "hosts", "together"):
            parser.error(f"--config wants LABEL|none/apart/hosts/together|OPTIONS[|NET_BENCH], not '{text}'")
        binary = parts[3] if len(parts) == 4 else args.net_bench
        if not os.access(binary, os.X_OK):
            parser.error(f"{binary} is not an executable")
        configs.append((parts[0], parts[1], parts[2].split(), binary))
    if not configs:
        configs = [("", args.pin, args.rest, args.net_bench)]

    results = {label: [] for label, _, _, _ in configs}
    print(f"net_bench rtt --samples {args.samples}; medians in µs; configurations alternate run by run")
    for label, pin_mode, extra, binary in configs:
        print(f"  {label or 'run'}: pin {pin_mode}, options '{' '.join(extra)}', {binary}")
    websocket = any("--websocket" in extra for _, _, extra, _ in configs)
    paths = PATHS + (WEBSOCKET_PATHS if websocket else [])
    ratios = ["call/relay", "call/ping", "echo/ping"] + (["wscall/call", "wsecho/echo"] if websocket else [])
    print(f"{'config':>10} {'run':>3} {'load':>5} | " + " ".join(f"{k:>7}" for k, _ in paths) + " | " +
          " ".join(ratios))
    for i in range(args.runs):
        for label, pin_mode, extra, binary in configs:
            load = os.getloadavg()[0]
            run = run_once(binary, args.samples, pin_mode, extra)
            run["load"] = load
            results[label].append(run)
            print(f"{label:>10} {i + 1:>3} {load:5.1f} | " + " ".join(f"{run.get(k, 0.0):7.1f}" for k, _ in paths) +
                  " | " + " ".join(f"{run.get(r, 0.0):{len(r)}.2f}" for r in ratios), flush=True)

    keys = [k for k, _ in paths] + [k + "_p99" for k, _ in paths] + ratios
    print("over the runs: median (min-max)")
    print(f"{'':>11} " + " ".join(f"{label or 'runs':>20}" for label in results))
    for key in keys:
        digits = 2 if "/" in key else 1
        cells = []
        for runs in results.values():
            values = [r[key] for r in runs if key in r]
            if not values:
                cells.append("-")
                continue
            cells.append(f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})")
        print(f"{key:>11} " + " ".join(f"{c:>20}" for c in cells))


if __name__ == "__main__":
    main()
