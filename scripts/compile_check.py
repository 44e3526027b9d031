#!/usr/bin/env python3
"""Compiles every source file on its own and every header alone, without code generation (-fsyntax-only).

The normal builds are unity builds, where a file that forgets an include or a qualification still compiles because
another file of its batch came first. This check reads the compile commands of a file-by-file configuration and
proves each file compiles by itself, as a packager's or a developer's file-by-file build compiles it.

    scripts/compile_check.py BUILD_DIR [--compiler CXX] [--jobs N] [--only DIR ...] [--no-headers] [--every-header]

BUILD_DIR holds compile_commands.json of a configuration without CMAKE_UNITY_BUILD. --only keeps the files under
the given source folders (src, server, ...); a header whose own .cpp includes it first is compiled alone through
that file, unless --every-header; --compiler replaces the compiler of every command (clang++-14 reads
templates more strictly than g++). Prints one line per file that fails, with the compiler's first messages, and
exits 1 when any did.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER_FOLDERS = ["src", "server", "support", "tests", "bench"]
SHOWN_LINES = 25


def relative(path):
    return os.path.relpath(path, ROOT)


def command_words(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def syntax_only(words, compiler):
    """The entry's command without its output, as a syntax-only compile."""
    out = [compiler or words[0]]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word.startswith("-o"):
            continue
        out.append(word)
    return out + ["-fsyntax-only"]


def flags_only(words, source):
    """The include, define and language flags of a command (what a header compiled alone needs)."""
    kept = []
    pending = None
    for word in words[1:]:
        if pending:
            kept.append((pending, word))
            pending = None
        elif word in ("-I", "-isystem", "-D", "-include"):
            pending = word
        elif word.startswith(("-I", "-D", "-std=", "-f", "-W")) and word != source:
            kept.append((word,))
    return kept


def opens_with_own_header(header):
    """True when the header's own .cpp includes it first: compiling that file already compiles the header alone."""
    source = header[:-2] + ".cpp"
    if not os.path.exists(source):
        return False
    own = relative(header)
    with open(source) as f:
        for line in f:
            match = re.match(r'\s*#\s*include\s*[<"]([^>"]+)[>"]', line)
            if match:
                target = match.group(1)
                return own.endswith(target) or os.path.basename(target) == os.path.basename(header)
    return False


def run(job):
    name, words, cwd = job
    result = subprocess.run(words, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return name, result.returncode, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--compiler")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", nargs="*", default=[])
    parser.add_argument("--no-headers", action="store_true")
    parser.add_argument("--every-header", action="store_true", help="also headers whose own .cpp includes them first")
    args = parser.parse_args()

    with open(os.path.join(args.build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    only = [os.path.join(ROOT, d) + os.sep for d in args.only]

    def wanted(path):
        path = os.path.abspath(path)
        return path.startswith(ROOT + os.sep) and (not only or any(path.startswith(d) for d in only))

    jobs = []
    include_flags = {}
    for entry in entries:
        source = os.path.join(entry["directory"], entry["file"])
        if "unity_" in os.path.basename(source):
            sys.exit(f"compile_check: {args.build_dir} is a unity build; configure it with CMAKE_UNITY_BUILD=OFF")
        if not wanted(source):
            continue
        words = command_words(entry)
        jobs.append((relative(source), syntax_only(words, args.compiler), entry["directory"]))
        for flag in flags_only(words, entry["file"]):
            include_flags.setdefault(flag, None)

    scratch = tempfile.mkdtemp(prefix="runfire-compile-check-")
    if not args.no_headers:
        compiler = args.compiler or command_words(entries[0])[0]
        flags = [word for flag in include_flags for word in flag]
        folders = args.only or HEADER_FOLDERS
        for folder in folders:
            for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
                for file in sorted(files):
                    if not file.endswith(".h"):
                        continue
                    header = os.path.join(dirpath, file)
                    if not args.every_header and opens_with_own_header(header) and wanted(header[:-2] + ".cpp"):
                        continue
                    unit = os.path.join(scratch, relative(header).replace(os.sep, "_") + ".cpp")
                    with open(unit, "w") as f:
                        f.write(f'#include "{header}"\n')
                    jobs.append((relative(header), [compiler, *flags, "-x", "c++", unit, "-fsyntax-only"], ROOT))

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for name, code, output in pool.map(run, jobs):
            if code != 0:
                failed += 1
                lines = output.splitlines()
                print(f"{name}: does not compile on its own:")
                print("\n".join("    " + line for line in lines[:SHOWN_LINES]))
    for file in os.listdir(scratch):
        os.remove(os.path.join(scratch, file))
    os.rmdir(scratch)
    print(f"compile_check: {len(jobs) - failed} of {len(jobs)} files compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
