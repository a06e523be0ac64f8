#!/usr/bin/env python3
"""Search benchmark: `mirelo-cli search` against the fake web server answering the recorded
first search page at once, compared with curl fetching the same answer in the same run (the
floor: a process start plus the HTTP exchange). Reports the median wall time from start to the
printed list and the median peak resident memory of each, over RUNS runs (default 20):

    python3 bench/search/measure.py build [other-build ...]

The build folder must hold build/src/cli/mirelo-cli and build/tests/fake_web_server. With
several folders, each one's mirelo-cli takes its turn in every round, so that two builds are
compared under the same load.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "20"))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECORDED = os.path.join(ROOT, "..", "shared", "recordings", "innertube",
                        "search_videos_first_page.json")
OWN_FIXTURE = os.path.join(ROOT, "tests", "fixtures", "youtube", "search_page.json")


def timed(command):
    """Wall time in ms and peak resident memory in MiB of one run; stdout is read whole."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed_ms = (time.perf_counter() - started) * 1000
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0 or not output:
        raise RuntimeError(f"{command[0]} failed with code {process.returncode}")
    return elapsed_ms, usage.ru_maxrss / 1024, output


def main(builds):
    build = builds[0]
    page = RECORDED if os.path.exists(RECORDED) else OWN_FIXTURE
    server = subprocess.Popen(
        [os.path.join(build, "tests", "fake_web_server"), f"/youtubei/v1/search={page}"],
        stdout=subprocess.PIPE, text=True)
    try:
        base = server.stdout.readline().strip()
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as endpoints:
            json.dump({"youtubeWeb": base, "youtubeThumbnails": base}, endpoints)
        commands = []
        for folder in builds:
            name = "mirelo-cli search" if len(builds) == 1 else f"mirelo-cli ({folder})"
            commands.append((name, [os.path.join(folder, "src", "cli", "mirelo-cli"), "search",
                                    "test", "--endpoints", endpoints.name]))
        body = json.dumps({"context": {"client": {"clientName": "WEB"}}, "query": "test"})
        commands.append(("curl", ["curl", "-s", "-X", "POST", "-H",
                                  "Content-Type: application/json", "--data", body,
                                  f"{base}/youtubei/v1/search?prettyPrint=false"]))
        results = {name: ([], []) for name, _ in commands}
        for _, command in commands:
            timed(command)  # warm the disk cache
        for _ in range(RUNS):  # interleaved, so that all see the same machine load
            for name, command in commands:
                elapsed, peak, output = timed(command)
                results[name][0].append(elapsed)
                results[name][1].append(peak)
        videos = len(timed(commands[0][1])[2].splitlines())
        print(f"page: {os.path.basename(page)}, {videos} videos printed, {RUNS} runs each")
        floor = statistics.median(results["curl"][0])
        width = max(len(name) for name in results)
        for name, (times, peaks) in results.items():
            median = statistics.median(times)
            print(f"{name:{width}} median {median:7.1f} ms  (x{median / floor:.2f} curl)  "
                  f"peak memory {statistics.median(peaks):6.1f} MiB")
    finally:
        server.terminate()
        server.wait(timeout=10)
        os.unlink(endpoints.name)


if __name__ == "__main__":
    main(sys.argv[1:] or [os.path.join(ROOT, "build")])
