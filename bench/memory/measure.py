#!/usr/bin/env python3
"""Memory backup benchmark: `mirelo-cli memory export` and `memory import --replace` of a memory
of 20 000 history entries, 2 000 favourites and 20 000 watch counts, against Python's json
loading and dumping the same file in the same run (the floor). Reports the median wall time and
peak resident memory of each over RUNS interleaved runs (default 10):

    python3 bench/memory/measure.py build

The build folder must hold build/src/cli/mirelo-cli.
"""
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "10"))


def video(number):
    return {"id": f"v{number:010d}", "title": f"Une vidéo de cuisine numéro {number}",
            "author": f"Chaîne {number % 300}", "channelId": f"UC{number % 300:022d}",
            "thumbnailUrl": f"https://i.ytimg.com/vi/v{number:010d}/hqdefault.jpg",
            "durationSeconds": 60 + number % 3000, "viewCount": number * 37,
            "likeCount": number * 3, "description": "Recette simple pour le goûter. " * 3}


def make_store(path):
    """A preference database as Mirelo writes it: one row per key, lists as JSON texts."""
    history = json.dumps([video(n) for n in range(20000)], ensure_ascii=False)
    favorites = json.dumps([video(n) for n in range(2000)], ensure_ascii=False)
    counts = json.dumps({f"v{n:010d}": n % 7 + 1 for n in range(20000)})
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")
    for key, value in (("mirelo.history.v1", history), ("mirelo.favorites.v1", favorites),
                       ("mirelo.watch_counts.v1", counts)):
        db.execute("INSERT INTO preferences VALUES (?, 4, ?)", (key, value))
    db.commit()
    db.close()


def timed(command):
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed_ms = (time.perf_counter() - started) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{' '.join(command)} failed")
    return elapsed_ms, usage.ru_maxrss / 1024


def main(build):
    cli = os.path.join(build, "src", "cli", "mirelo-cli")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.sqlite")
        target = os.path.join(folder, "target.sqlite")
        backup = os.path.join(folder, "memoire.json")
        make_store(source)
        make_store(target)
        subprocess.run([cli, "memory", "export", backup, "--database", source], check=True,
                       stdout=subprocess.DEVNULL)
        python_dump = os.path.join(folder, "python.json")
        commands = {
            "mirelo-cli memory export": [cli, "memory", "export", backup, "--database", source],
            "python json load+dump (export floor)": [
                sys.executable, "-c",
                f"import json; d=json.load(open({backup!r})); "
                f"json.dump(d, open({python_dump!r}, 'w'), indent=2, ensure_ascii=False)"],
            "mirelo-cli memory import --replace": [cli, "memory", "import", backup, "--replace",
                                                   "--database", target],
            "python json load (import floor)": [
                sys.executable, "-c", f"import json; json.load(open({backup!r}))"],
        }
        results = {name: ([], []) for name in commands}
        for _ in range(RUNS):
            for name, command in commands.items():
                elapsed, peak = timed(command)
                results[name][0].append(elapsed)
                results[name][1].append(peak)
        print(f"file: {os.path.getsize(backup) / 1048576:.1f} MiB, {RUNS} runs, "
              f"load {os.getloadavg()[0]:.1f}")
        for name, (times, peaks) in results.items():
            print(f"{name:40s} {statistics.median(times):8.1f} ms  "
                  f"{statistics.median(peaks):6.1f} MiB")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build")
