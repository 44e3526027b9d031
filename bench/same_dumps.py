#!/usr/bin/env python3
"""Seeded autoplay runs' state dumps, kept in a folder and compared with another build's.

A change meant to make a frame cheaper must not change what the game does: this runs `runfire --headless --autoplay`
for scenes 4-6, seeds 1-3, dumps at frames 600 and 2,400, once from an empty data folder and once from a returning
player's (a player.data with a stick size), and writes each dump without its "process" part (which measures the run,
not the game) into OUT. With --against, it then compares OUT with an earlier folder and exits 1 on any difference.

    python3 bench/same_dumps.py --binary build/src/runfire --out /tmp/dumps-before
    python3 bench/same_dumps.py --binary build/src/runfire --out /tmp/dumps-after --against /tmp/dumps-before
"""
import argparse
import concurrent.futures
import json
import pathlib
import sys
import tempfile

from autoplay_runs import DEFAULT_BINARY, ROOT, run_autoplay, save_player_data

STICK_WIDTH, STICK_LENGTH = 120, 150  # a stick size chosen on the settings screen


def run_once(binary, content, out, scene, seed, returning):
    tag = f"s{scene}-{seed}-{'returning' if returning else 'new'}"
    with tempfile.TemporaryDirectory() as folder:
        data = pathlib.Path(folder) / "data"
        data.mkdir()
        if returning:
            save_player_data(data / "player.data", width=STICK_WIDTH, length=STICK_LENGTH)
        early, late = pathlib.Path(folder) / "600.json", pathlib.Path(folder) / "2400.json"
        run_autoplay(binary, scene, seed, 2400, data, late, content=content, dumps_at=[(600, early)])
        for frame, dump in (("600", early), ("2400", late)):
            state = json.loads(dump.read_text())
            state.pop("process", None)
            (out / f"{tag}-{frame}.json").write_text(json.dumps(state, sort_keys=True, indent=0))
    return tag


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(DEFAULT_BINARY))
    parser.add_argument("--content", default=str(ROOT / "content"))
    parser.add_argument("--out", required=True)
    parser.add_argument("--against", help="an earlier OUT folder to compare with")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    runs = [(scene, seed, returning) for scene in (4, 5, 6) for seed in (1, 2, 3) for returning in (False, True)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(lambda run: run_once(args.binary, args.content, out, *run), runs))
    print(f"{len(runs) * 2} dumps in {out}")
    if not args.against:
        return 0
    earlier = pathlib.Path(args.against)
    names = sorted({p.name for p in out.glob("*.json")} | {p.name for p in earlier.glob("*.json")})
    differ = [n for n in names if not (earlier / n).exists() or not (out / n).exists()
              or (earlier / n).read_text() != (out / n).read_text()]
    for name in differ:
        print(f"differs: {name}")
    print("same" if not differ else f"{len(differ)} of {len(names)} dumps differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
