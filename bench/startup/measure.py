#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first frame on screen, and resident
memory once idle, for each program given, several runs each. Run it under a display (the test
session script gives one):

    scripts/test-session.sh python3 bench/startup/measure.py build/src/runner/mirelo \
        build/bench/startup/startup_floor build/bench/startup/startup_floor_qml

The first program is compared with each of the others. LIBRARY=500,100 starts Mirelo with a
stored library of 500 history entries and 100 favourites (in the data folder all runs share).
"""
import json
import os
import random
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "10"))
LIBRARY = os.environ.get("LIBRARY", "")
IDLE_SECONDS = 3.0
MARKER = b"[STARTUP] first frame after"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


WORDS = ("minecraft survie recette tarte volcans islande histoire empire bourse finance "
         "guitare concert nasa fusée voiture électrique tutoriel python cuisine italienne "
         "documentaire océan politique élections jeux vidéo test smartphone randonnée alpes").split()


def video(number, rng):
    title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 8)))
    return {"id": f"vid{number:08d}", "title": f"{title.capitalize()} #{number}",
            "author": f"Chaîne {rng.randint(1, 120)}",
            "thumbnailUrl": f"https://i.ytimg.com/vi/vid{number:08d}/hqdefault.jpg",
            "durationSeconds": rng.randint(60, 5400), "viewCount": rng.randint(100, 10**7),
            "description": " ".join(rng.choice(WORDS) for _ in range(30))}


def store_library(data_home, history_count, favorites_count):
    """Writes the library into Mirelo's preference store, as Mirelo itself keeps it."""
    folder = os.path.join(data_home, "Mirelo")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    history = [video(n, rng) for n in range(history_count)]
    favorites = [video(100000 + n, rng) for n in range(favorites_count)]
    positions = {item["id"]: 60000 for item in history[:40:3]}
    with sqlite3.connect(os.path.join(folder, "preferences.sqlite")) as db:
        db.execute("CREATE TABLE IF NOT EXISTS preferences ("
                   "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")
        for key, value in (("mirelo.history.v1", history), ("mirelo.favorites.v1", favorites),
                           ("mirelo.positions.v1", positions)):
            db.execute("INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?, 4, ?)",
                       (key, json.dumps(value, ensure_ascii=False)))


def one_run(program, data_home):
    env = dict(os.environ, XDG_DATA_HOME=data_home, XDG_CACHE_HOME=data_home + "/cache")
    started = time.perf_counter()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    try:
        for line in process.stderr:
            if MARKER in line:
                first_frame_ms = (time.perf_counter() - started) * 1000
                break
        else:
            raise RuntimeError(f"{program} ended before its first frame")
        time.sleep(IDLE_SECONDS)
        return first_frame_ms, resident_kib(process.pid)
    finally:
        process.terminate()
        process.wait(timeout=10)


def main(programs):
    # Runs alternate between the programs so that both see the same machine load.
    frames = {program: [] for program in programs}
    memory = {program: [] for program in programs}
    with tempfile.TemporaryDirectory() as data_home:
        if LIBRARY:
            store_library(data_home, *(int(count) for count in LIBRARY.split(",")))
        for program in programs:
            one_run(program, data_home)  # warm the disk cache and create the data folder
        for _ in range(RUNS):
            for program in programs:
                frame_ms, rss_kib = one_run(program, data_home)
                frames[program].append(frame_ms)
                memory[program].append(rss_kib / 1024)
    results = {}
    for program in programs:
        results[program] = statistics.median(frames[program]), statistics.median(memory[program])
        frame_ms, rss_mib = results[program]
        print(f"{os.path.basename(program):>16}: first frame {frame_ms:7.1f} ms, idle RSS {rss_mib:6.1f} MiB")
    first_ms, first_mib = results[programs[0]]
    for program in programs[1:]:
        ms, mib = results[program]
        print(f"{'ratio to ' + os.path.basename(program):>28}: time {first_ms / ms:.2f}x, "
              f"memory {first_mib / mib:.2f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
