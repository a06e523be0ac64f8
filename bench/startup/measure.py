#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first frame on screen, and resident
memory once idle, for each program given, several runs each. Run it under a display (the test
session script gives one):

    scripts/test-session.sh python3 bench/startup/measure.py build/src/runner/mirelo \
        build/bench/startup/startup_floor build/bench/startup/startup_floor_qml

The first program is compared with each of the others.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "10"))
IDLE_SECONDS = 3.0
MARKER = b"[STARTUP] first frame after"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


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
