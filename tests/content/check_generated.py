#!/usr/bin/env python3
"""Checks that the generated content is in step with its generators: runs every tools/make_*.py into a temporary
folder and compares what they write with the repository's files, byte for byte.

Fails, listing each file, when a generated file was edited by hand or not regenerated after a generator changed,
and when content/ holds a file that no generator writes.

Usage: check_generated.py [REPOSITORY]   (default: the repository this script lives in)
"""
import filecmp
import pathlib
import subprocess
import sys
import tempfile

GENERATOR_SECONDS = 60  # each generator runs in well under a second; this only bounds a hung one


def generated_files(folder):
    return {p.relative_to(folder) for p in folder.rglob("*") if p.is_file()}


def check(repository):
    generators = sorted((repository / "tools").glob("make_*.py"))
    if not generators:
        return [f"no generators in {repository / 'tools'}"]
    problems = []
    with tempfile.TemporaryDirectory(prefix="runfire-generated-") as scratch:
        out = pathlib.Path(scratch)
        for generator in generators:
            done = subprocess.run([sys.executable, "-B", str(generator), "--out", str(out)], capture_output=True,
                                  text=True, timeout=GENERATOR_SECONDS)
            if done.returncode != 0:
                problems.append(f"{generator.name} failed with {done.returncode}: {done.stderr.strip()}")
        written = generated_files(out)
        for relative in sorted(written):
            committed = repository / relative
            if not committed.is_file():
                problems.append(f"{relative}: written by a generator but not in the repository")
            elif not filecmp.cmp(out / relative, committed, shallow=False):
                problems.append(f"{relative}: differs from what its generator writes (edited by hand, or stale)")
        for relative in sorted(generated_files(repository / "content")):
            if pathlib.Path("content") / relative not in written:
                problems.append(f"content/{relative}: no generator writes it")
    return problems


def main():
    repository = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    problems = check(repository.resolve())
    for line in problems:
        print(line)
    if problems:
        print("regenerate with the generators in tools/ (python3 tools/make_....py) and commit their output")
        return 1
    print("generated content matches its generators")
    return 0


if __name__ == "__main__":
    sys.exit(main())
