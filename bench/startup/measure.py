#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first frame on screen, and resident
memory once idle, for each program given, several runs each. Run it under a display (the test
session script gives one):

    scripts/test-session.sh python3 bench/startup/measure.py build/src/runner/mirelo \
        build/bench/startup/startup_floor build/bench/startup/startup_floor_qml

The first program is Mirelo. It runs twice per round: with an empty library (its data folder
made by an earlier start) and with a stored library of 500 history entries, 100 favourites,
their watch counts and 50 resume positions. At each of its first frames the screen is grabbed
(xwd) and the window must show the main screen: the navigation rail's red logo at its top left,
not an empty window. Every setting is compared with each of the other programs (the floors).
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
IDLE_SECONDS = 3.0
MARKER = b"[STARTUP] first frame after"
# Where Main.qml places the window on a display without a window manager.
WINDOW_X, WINDOW_Y = 10, 10


def video(number):
    return {"id": f"v{number:010d}", "title": f"Une vidéo de cuisine numéro {number}",
            "author": f"Chaîne {number % 40}", "channelId": f"UC{number % 40:022d}",
            "thumbnailUrl": f"https://i.ytimg.com/vi/v{number:010d}/hqdefault.jpg",
            "durationSeconds": 60 + number % 3000, "viewCount": number * 37,
            "likeCount": number * 3, "description": "Recette simple pour le goûter. " * 3}


def make_library(data_home):
    """A preference database as Mirelo writes it: one row per key, lists as JSON texts."""
    folder = os.path.join(data_home, "Mirelo")
    os.makedirs(folder)
    values = {
        "mirelo.history.v1": [video(n) for n in range(500)],
        "mirelo.favorites.v1": [video(n * 5) for n in range(100)],
        "mirelo.watch_counts.v1": {f"v{n:010d}": n % 7 + 1 for n in range(500)},
        "mirelo.positions.v1": {f"v{n:010d}": 30000 + n * 1000 for n in range(50)},
    }
    db = sqlite3.connect(os.path.join(folder, "preferences.sqlite"))
    db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
               "value)")
    for key, value in values.items():
        db.execute("INSERT INTO preferences VALUES (?, 4, ?)",
                   (key, json.dumps(value, ensure_ascii=False)))
    db.commit()
    db.close()


def grab_screen():
    """The whole screen from xwd as (width, height, pixel(x, y) -> (r, g, b))."""
    data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
    header = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bytes_per_line, ncolors = header[7], header[12], header[19]
    # Xvfb's 24-bit screen keeps each pixel in 4 bytes, whatever bits per pixel xwd states.
    step = bytes_per_line // width
    if step not in (3, 4):
        raise RuntimeError(f"xwd gave {bytes_per_line} bytes per line of {width} pixels")
    pixels = data[header_size + ncolors * 12:]

    def pixel(x, y):
        at = y * bytes_per_line + x * step
        value = int.from_bytes(pixels[at:at + step], "little" if byte_order == 0 else "big")
        return (value >> 16) & 255, (value >> 8) & 255, value & 255
    return width, height, pixel


def shows_main_screen():
    """Whether the window shows the rail's logo: a filled red play circle at its top left."""
    _, _, pixel = grab_screen()
    red = 0
    for y in range(WINDOW_Y, WINDOW_Y + 100):
        for x in range(WINDOW_X, WINDOW_X + 80):
            r, g, b = pixel(x, y)
            red += r > 200 and g < 120 and b < 120
    return red > 200


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(program, data_home, check_main_screen):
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
        if check_main_screen and not shows_main_screen():
            raise RuntimeError(f"{program}'s first frame does not show the main screen")
        time.sleep(IDLE_SECONDS)
        return first_frame_ms, resident_kib(process.pid)
    finally:
        process.terminate()
        process.wait(timeout=10)


def main(programs):
    mirelo, floors = programs[0], programs[1:]
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, "empty")
        stored = os.path.join(folder, "stored")
        make_library(stored)
        settings = [("mirelo, empty library", mirelo, empty, True),
                    ("mirelo, stored library", mirelo, stored, True)]
        settings += [(os.path.basename(floor), floor, empty, False) for floor in floors]
        frames = {name: [] for name, *_ in settings}
        memory = {name: [] for name, *_ in settings}
        for _, program, data_home, check in settings:
            one_run(program, data_home, check)  # warm the disk cache and create the data folder
        # Runs alternate between the settings, each round in another order, so that all see the
        # same machine load.
        for run in range(RUNS):
            shift = run % len(settings)
            for name, program, data_home, check in settings[shift:] + settings[:shift]:
                frame_ms, rss_kib = one_run(program, data_home, check)
                frames[name].append(frame_ms)
                memory[name].append(rss_kib / 1024)
        load = os.getloadavg()[0]
    print(f"{RUNS} rounds, load average {load:.1f} on {os.cpu_count()} cores; the first frame "
          f"showed the main screen in every Mirelo run")
    results = {}
    for name, *_ in settings:
        results[name] = statistics.median(frames[name]), statistics.median(memory[name])
        frame_ms, rss_mib = results[name]
        print(f"{name:>24}: first frame {frame_ms:7.1f} ms, idle RSS {rss_mib:6.1f} MiB")
    for name, *_ in settings[:2]:
        ms, mib = results[name]
        for floor, *_ in settings[2:]:
            floor_ms, floor_mib = results[floor]
            print(f"{name:>24} / {floor}: time {ms / floor_ms:.2f}x, memory {mib / floor_mib:.2f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
