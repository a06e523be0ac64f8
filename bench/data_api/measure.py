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

Wall times from process start to exit, CPU time of the process (user and system) and peak
resident memory (wait4), medians:

    python3 bench/data_api/measure.py build [other-build ...]

With several build folders, each one's ours and http only take their turn in every round, so
that builds compare under the same load; the fake is the first build's.

With TLS=1 the fake serves HTTPS with a certificate made for the run (openssl), which curl and
data_api_bench are told to trust; as over plain HTTP, every request has a connection of its own.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "10"))
VIDEOS = int(os.environ.get("VIDEOS", "5000"))
TLS = os.environ.get("TLS") == "1"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def timed(command):
    """Wall time in ms, peak resident memory in MiB, CPU time (user and system, all threads) in ms
    and standard output of one run."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed_ms = (time.perf_counter() - started) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} failed with status {status}")
    cpu_ms = (usage.ru_utime + usage.ru_stime) * 1000
    return elapsed_ms, usage.ru_maxrss / 1024, cpu_ms, output.decode()


def certificate(folder):
    """A self-signed certificate for 127.0.0.1 and its key, as PEM files."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    return cert, key


def curl_config(folder, name, token, addresses, ca):
    path = os.path.join(folder, name)
    with open(path, "w") as config:
        if ca:
            config.write(f'cacert = "{ca}"\n')
        config.write(f'header = "Authorization: Bearer {token}"\n')
        config.write('header = "Accept: application/json"\n')
        for address in addresses:
            config.write(f'url = "{address}"\noutput = "/dev/null"\n')
    return ["curl", "-s", "-f", "-K", path]


def main(builds):
    benches = [os.path.join(build, "bench", "data_api", "data_api_bench") for build in builds]
    with tempfile.TemporaryDirectory() as folder:
        addresses_file = os.path.join(folder, "addresses.txt")
        serve = [benches[0], "serve", str(VIDEOS), addresses_file]
        trust = []
        ca = None
        if TLS:
            ca, key = certificate(folder)
            serve += [ca, key]
            trust = ["--ca", ca]
        server = subprocess.Popen(serve, stdout=subprocess.PIPE, text=True)
        try:
            base, token, channel = server.stdout.readline().split()
            with open(addresses_file) as lines:
                addresses = [line.strip() for line in lines if line.strip()]
            commands = {}
            streams = []
            for build, bench in zip(builds, benches):
                suffix = "" if len(builds) == 1 else f" ({build})"
                streams.append("ours" + suffix)
                commands["ours" + suffix] = [bench] + trust + ["stream", base, token, channel]
                commands["http only" + suffix] = [bench] + trust + ["fetch", token,
                                                                    addresses_file]
            commands["curl"] = curl_config(folder, "all.cfg", token, addresses, ca)
            commands["curl first"] = curl_config(folder, "first.cfg", token, addresses[:3], ca)
            times = {name: [] for name in commands}
            peaks = {name: [] for name in commands}
            cpus = {name: [] for name in commands}
            first_ms = {name: [] for name in streams}
            all_ms = {name: [] for name in streams}
            for command in commands.values():
                timed(command)  # warm the disk cache and the fake
            for _ in range(RUNS):  # interleaved, so that all see the same machine load
                for name, command in commands.items():
                    elapsed, peak, cpu, output = timed(command)
                    times[name].append(elapsed)
                    peaks[name].append(peak)
                    cpus[name].append(cpu)
                    if name in streams:
                        fields = dict(item.split("=") for item in output.split())
                        if int(fields["videos"]) != VIDEOS:
                            raise RuntimeError(f"{fields['videos']} videos instead of {VIDEOS}")
                        first_ms[name].append(int(fields["first_ms"]))
                        all_ms[name].append(int(fields["all_ms"]))
        finally:
            server.terminate()
            server.wait(timeout=10)
    scheme = "https" if TLS else "http"
    print(f"{VIDEOS} uploads, {len(addresses)} answers over {scheme}, median of {RUNS} runs")
    width = max(len(name) for name in commands)
    floor = statistics.median(times["curl"])
    for name in commands:
        median = statistics.median(times[name])
        print(f"{name:{width}} wall {median:8.1f} ms (x{median / floor:.2f} curl)   "
              f"cpu {statistics.median(cpus[name]):6.1f} ms   "
              f"peak {statistics.median(peaks[name]):6.1f} MiB")
    for name in streams:
        print(f"{name}, from the stream's start: first 50 videos "
              f"{statistics.median(first_ms[name])} ms, all {statistics.median(all_ms[name])} ms")


if __name__ == "__main__":
    main(sys.argv[1:] or [os.path.join(ROOT, "build")])
