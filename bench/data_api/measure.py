#!/usr/bin/env python3
"""Data API benchmark: one channel of VIDEOS uploads (default 5 000: 100 playlist pages and 100
videos pages of 50, plus the channel's own answer) served by the fake Google of the tests in a
process of its own, then, interleaved over RUNS runs (default 10):

  ours        data_api_bench stream: YoutubeAccountService.streamAllVideosForChannel, one
              request after another, each answer parsed and turned into VideoItems
  http only   data_api_bench fetch: the same addresses through the application's HTTP client
              (Qt Network), nothing read: what Qt's HTTP alone costs
  curl        curl fetching the same 201 addresses one after another (the floor)
  curl first  curl fetching the first 3 addresses: what the first 50 videos need

Wall times from process start to exit, peak resident memory (wait4), medians:

    python3 bench/data_api/measure.py build
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "10"))
VIDEOS = int(os.environ.get("VIDEOS", "5000"))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def timed(command):
    """Wall time in ms, peak resident memory in MiB and standard output of one run."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed_ms = (time.perf_counter() - started) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} failed with status {status}")
    return elapsed_ms, usage.ru_maxrss / 1024, output.decode()


def curl_config(folder, name, token, addresses):
    path = os.path.join(folder, name)
    with open(path, "w") as config:
        config.write(f'header = "Authorization: Bearer {token}"\n')
        config.write('header = "Accept: application/json"\n')
        for address in addresses:
            config.write(f'url = "{address}"\noutput = "/dev/null"\n')
    return ["curl", "-s", "-f", "-K", path]


def main(build):
    bench = os.path.join(build, "bench", "data_api", "data_api_bench")
    with tempfile.TemporaryDirectory() as folder:
        addresses_file = os.path.join(folder, "addresses.txt")
        server = subprocess.Popen([bench, "serve", str(VIDEOS), addresses_file],
                                  stdout=subprocess.PIPE, text=True)
        try:
            base, token, channel = server.stdout.readline().split()
            with open(addresses_file) as lines:
                addresses = [line.strip() for line in lines if line.strip()]
            commands = {
                "ours": [bench, "stream", base, token, channel],
                "http only": [bench, "fetch", token, addresses_file],
                "curl": curl_config(folder, "all.cfg", token, addresses),
                "curl first": curl_config(folder, "first.cfg", token, addresses[:3]),
            }
            times = {name: [] for name in commands}
            peaks = {name: [] for name in commands}
            first_ms, all_ms = [], []
            for command in commands.values():
                timed(command)  # warm the disk cache and the fake
            for _ in range(RUNS):
                for name, command in commands.items():
                    elapsed, peak, output = timed(command)
                    times[name].append(elapsed)
                    peaks[name].append(peak)
                    if name == "ours":
                        fields = dict(item.split("=") for item in output.split())
                        if int(fields["videos"]) != VIDEOS:
                            raise RuntimeError(f"{fields['videos']} videos instead of {VIDEOS}")
                        first_ms.append(int(fields["first_ms"]))
                        all_ms.append(int(fields["all_ms"]))
        finally:
            server.terminate()
            server.wait(timeout=10)
    print(f"{VIDEOS} uploads, {len(addresses)} answers, median of {RUNS} runs")
    for name in commands:
        print(f"{name:11} wall {statistics.median(times[name]):8.1f} ms   "
              f"peak {statistics.median(peaks[name]):6.1f} MiB")
    print(f"ours, from the stream's start: first 50 videos {statistics.median(first_ms)} ms, "
          f"all {statistics.median(all_ms)} ms")
    ratio = statistics.median(times["ours"]) / statistics.median(times["curl"])
    print(f"ours / curl (all, wall): {ratio:.2f}x")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
