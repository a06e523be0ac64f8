#!/usr/bin/env python3
"""Launch to picture: `mirelo --play VIDEO_ID --endpoints FILE` against the mpv player, from the
process start to the first frame of the same 360p stream drawn on screen, both fetching it from
the same fake YouTube on 127.0.0.1 (cold_video_server). Runs alternate between the two so that
they share the machine's load; medians of RUNS runs (default 15) after one warm-up run each.
Run it under a display (the test session script gives one):

    RUNS=15 scripts/test-session.sh python3 bench/cold_video/measure.py build [BUILD ...]

Given several build folders, each one's mirelo takes its turn in every round.

- mirelo: the whole window program, its data folder already made; each run plays a video id it
  has never played, so that the video is described by the fake YouTube as a first opening is.
  The first frame is the line "[PLAYER] first video frame after" that its render thread writes as
  it swaps the first picture of the video.
- mpv: Debian's mpv (apt-get install mpv) on the same software OpenGL as the window
  (--vo=gpu --gpu-context=x11egl --gpu-sw=yes), with its own defaults otherwise (no
  configuration file). Its first frame is its verbose line "first video frame after restart
  shown", which it writes once the video output has shown that frame.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "15"))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MIRELO_MARK = b"[PLAYER] first video frame after"
MPV_MARK = b"first video frame after restart shown"
TIME_LIMIT = 30


def make_stream(path):
    """A 30 s 640 x 360 H.264 + AAC MP4 shaped like YouTube's 360p muxed format (itag 18)."""
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y",
         "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=30",
         "-f", "lavfi", "-i", "sine=frequency=440:duration=30",
         "-c:v", "libx264", "-profile:v", "main", "-preset", "medium", "-b:v", "500k",
         "-pix_fmt", "yuv420p", "-g", "60", "-c:a", "aac", "-b:a", "96k",
         "-movflags", "+faststart", path], check=True)


def time_to_mark(command, mark, env):
    """Milliseconds from starting `command` to the first output line holding `mark`."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=env)
    try:
        deadline = started + TIME_LIMIT
        for line in process.stdout:
            if mark in line:
                return (time.perf_counter() - started) * 1000
            if time.perf_counter() > deadline:
                break
        raise RuntimeError(f"{command[0]} drew no video frame")
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main(builds):
    """Each build's mirelo takes its turn in every round; the fake server is the first build's."""
    with tempfile.TemporaryDirectory() as folder:
        stream = os.path.join(folder, "360p.mp4")
        make_stream(stream)
        server = subprocess.Popen(
            [os.path.join(builds[0], "bench", "cold_video", "cold_video_server"), stream],
            stdout=subprocess.PIPE, text=True)
        try:
            base = server.stdout.readline().strip()
            address = server.stdout.readline().strip()
            endpoints = os.path.join(folder, "endpoints.json")
            with open(endpoints, "w") as out:
                json.dump({name: base for name in
                           ("youtubeWeb", "youtubeApi", "youtubeThumbnails", "sponsorBlock")}, out)
            home = os.path.join(folder, "home")
            env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                       XDG_CONFIG_HOME=home + "/config")
            mpv = ["mpv", "--vo=gpu", "--gpu-context=x11egl", "--gpu-sw=yes",
                   "--msg-level=cplayer=v", address]

            def mirelo_run(index, n):
                # A video id of 11 characters, never played before by any build.
                return [os.path.join(builds[index], "src", "runner", "mirelo"), "--play",
                        f"bench{index}{n:05d}", "--endpoints", endpoints]

            names = [f"mirelo --play {build}" if len(builds) > 1 else "mirelo --play"
                     for build in builds]
            sides = {name: [] for name in names + ["mpv"]}
            # The warm-up: files in the page cache, the data folder made.
            for index in range(len(builds)):
                time_to_mark(mirelo_run(index, 0), MIRELO_MARK, env)
            time_to_mark(mpv, MPV_MARK, env)
            for run in range(1, RUNS + 1):
                turns = [(name, lambda index=index: time_to_mark(mirelo_run(index, run),
                                                                 MIRELO_MARK, env))
                         for index, name in enumerate(names)]
                turns.append(("mpv", lambda: time_to_mark(mpv, MPV_MARK, env)))
                if run % 2 == 0:
                    turns.reverse()
                for name, measure in turns:
                    sides[name].append(measure())
            load = os.getloadavg()[0]
        finally:
            server.terminate()
            server.wait(timeout=10)
    floor = statistics.median(sides["mpv"])
    print(f"{RUNS} alternating runs, load average {load:.1f} on {os.cpu_count()} cores")
    width = max(len(name) for name in sides)
    for name, times in sides.items():
        median = statistics.median(times)
        print(f"{name:{width}} median {median:7.1f} ms (min {min(times):6.1f}, "
              f"max {max(times):6.1f})  {median / floor:5.2f} x mpv")
    for name in names:
        per_run = [m / f for m, f in zip(sides[name], sides["mpv"])]
        print(f"{name}: ratio of each run's pair: median {statistics.median(per_run):.2f}, "
              f"min {min(per_run):.2f}, max {max(per_run):.2f} (goal: at most 1.00)")


if __name__ == "__main__":
    main(sys.argv[1:] or [os.path.join(ROOT, "build")])
