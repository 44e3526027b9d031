#!/usr/bin/env python3
"""What the autoplay bot makes of the three run scenes: survivors, kills, distance and deaths by cause.

Runs `runfire --headless --autoplay` once per scene and seed, reads each run's state dump and prints one table row
per scene. A death's cause comes from the dump: the player's object is switched off at death, so its position and
health are those of that moment. A fall into the pit and a deadly square both deal 99 (health far below zero; the
pit lies far under the lowest platform); enemy shots deal 10 at a time. A pit death is split by the step the player
fell at: from the platform before the death's x to the platform after it.

    python3 bench/run_table.py --binary build/src/runfire            # scenes 4 5 6, seeds 1-20, 3,600 frames
    python3 bench/run_table.py --scenes 5 --seeds 1-5 --rows         # one line per run as well
"""
import argparse
import concurrent.futures
import json
import pathlib
import sys
import tempfile

from autoplay_runs import DEFAULT_BINARY, run_autoplay, save_player_data

DEADLY = 99           # the pit's and a deadly square's damage
PIT_BELOW = 6.0       # a player who died under this height was in the pit (platform tops are at 9.0 and higher)
PLATFORM_NAMES = ("Platform", "Start")
PLATFORM_HALF_WIDTH = {"Platform": 6.0}  # the start platform is read from its collider


def run_once(binary, content, scene, seed, frames, folder):
    run = folder / f"s{scene}-{seed}"
    (run / "data").mkdir(parents=True, exist_ok=True)
    # What a finished first start leaves (level 2): what the game scenes expect to find.
    save_player_data(run / "data" / "player.data", level=2)
    dump = run / "dump.json"
    run_autoplay(binary, scene, seed, frames, run / "data", dump, content=content)
    return json.loads(dump.read_text())


def component(obj, kind):
    for c in obj.get("components", []):
        if c["type"] == kind:
            return c["fields"]
    return None


def platforms(dump):
    """(left edge, right edge, centre height) of each live platform, left to right."""
    spans = []
    for obj in dump["objects"]:
        if obj["name"] not in PLATFORM_NAMES or "/" in obj["path"]:
            continue
        box = component(obj, "BoxCollider2D")
        half = box["size"][0] * obj["scale"][0] / 2 if box else PLATFORM_HALF_WIDTH.get(obj["name"], 6.0)
        x, y = obj["position"][0], obj["position"][1]
        spans.append((x - half, x + half, y))
    return sorted(spans)


def outcome(dump):
    player = next(o for o in dump["objects"] if o["path"] == "Player")
    health = component(player, "PlayerHealthM")["currentHealth"]
    x, y = player["position"][0], player["position"][1]
    kills = next(component(o, "ScoreCounter")["score"] for o in dump["objects"] if o["path"] == "Counters")
    result = {"alive": bool(player["active"]), "kills": kills, "distance": x, "cause": None, "step": None}
    if result["alive"]:
        return result
    if health > -DEADLY + 40:
        result["cause"] = "shots"
    elif y < PIT_BELOW:
        result["cause"] = "pit"
        spans = platforms(dump)
        # A player can run under a higher platform before falling: the step is from the last platform that ends
        # left of the death's x to the one over or after it.
        before = [s for s in spans if s[1] < x]
        after = [s for s in spans if s[1] >= x]
        if before and after:
            result["step"] = round(after[0][2] - before[-1][2], 2)
    else:
        result["cause"] = "hazard"
    return result


def parse_seeds(text):
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(DEFAULT_BINARY))
    parser.add_argument("--content-dir", help="scenes and templates to play (default: the binary's own)")
    parser.add_argument("--scenes", type=int, nargs="+", default=[4, 5, 6])
    parser.add_argument("--seeds", default="1-20", help="a seed or a range, e.g. 1-20")
    parser.add_argument("--frames", type=int, default=3600)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--rows", action="store_true", help="print one line per run too")
    args = parser.parse_args()
    seeds = parse_seeds(args.seeds)
    with tempfile.TemporaryDirectory(prefix="runfire-table-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = {(s, seed): pool.submit(run_once, args.binary, args.content_dir, s, seed, args.frames, pathlib.Path(tmp))
                for s in args.scenes for seed in seeds}
        results = {key: outcome(job.result()) for key, job in jobs.items()}
    if args.rows:
        for (scene, seed), r in sorted(results.items()):
            print(f"scene {scene} seed {seed:2}: {'alive' if r['alive'] else r['cause']:6} kills {r['kills']:3} "
                  f"x {r['distance']:7.1f}" + (f" step {r['step']:+}" if r["step"] is not None else ""))
    print(f"| scene | runs | survivors | kills (mean) | distance (mean) | pit | pit at +3.5 step | enemy shots | hazards |")
    print("|---|---|---|---|---|---|---|---|---|")
    for scene in args.scenes:
        rows = [results[(scene, seed)] for seed in seeds]
        n = len(rows)
        count = lambda cause: sum(r["cause"] == cause for r in rows)
        high_step = sum(r["cause"] == "pit" and r["step"] is not None and r["step"] >= 3.4 for r in rows)
        print(f"| {scene} | {n} | {sum(r['alive'] for r in rows)} | {sum(r['kills'] for r in rows) / n:.1f} | "
              f"{sum(r['distance'] for r in rows) / n:.0f} | {count('pit')} | {high_step} | {count('shots')} | "
              f"{count('hazard')} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
