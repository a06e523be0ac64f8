#!/usr/bin/env python3
"""Catalogue benchmark: 20 000 flat entries shaped like yt-dlp's channel listing, printed by the
fake yt-dlp as fast as it can, loaded by

  ours       catalogue_load: WindowsChannelVideoCatalogService reading, parsing and converting
  reference  python3 -c with the standard json module parsing the same lines from the same fake
  floor      the fake alone, its output thrown away (what neither side can go below)

Wall time (GNU time's resolution: 10 ms) and peak resident memory of the whole process tree,
median of RUNS:

    python3 bench/catalogue/measure.py build/bench/catalogue/catalogue_load build/tests/fake_yt_dlp
"""
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

RUNS = int(os.environ.get("RUNS", "7"))
ENTRIES = int(os.environ.get("ENTRIES", "20000"))

REFERENCE = (
    "import json, sys\n"
    "videos = {}\n"
    "for line in sys.stdin:\n"
    "    line = line.strip()\n"
    "    if line.startswith('{'):\n"
    "        entry = json.loads(line)\n"
    "        videos[entry['id']] = entry\n"
    "print(len(videos))\n"
)


def entry(index):
    video_id = f"v{index:010d}"
    timestamp = 1700000000 - index * 86400
    return {
        "_type": "url", "ie_key": "Youtube", "id": video_id,
        "url": f"https://www.youtube.com/watch?v={video_id}",
        "title": f"Vidéo numéro {index} : une expérience étonnante",
        "description": None, "duration": 600 + index % 3000,
        "channel_id": "UCbench0000000000000000", "channel": "Chaîne de mesure",
        "channel_url": "https://www.youtube.com/channel/UCbench0000000000000000",
        "uploader": "Chaîne de mesure", "uploader_id": "@mesure",
        "uploader_url": "https://www.youtube.com/@mesure",
        "thumbnails": [
            {"url": f"https://i.ytimg.com/vi/{video_id}/hqdefault.jpg?sqp=-oaymwE{w}", "height": h,
             "width": w}
            for w, h in ((168, 94), (196, 110), (246, 138), (336, 188))
        ],
        "timestamp": timestamp, "release_timestamp": None, "availability": None,
        "view_count": 1000 + index * 37, "live_status": None, "channel_is_verified": None,
        "__x_forwarded_for_ip": None,
        "webpage_url": f"https://www.youtube.com/watch?v={video_id}",
        "original_url": f"https://www.youtube.com/watch?v={video_id}",
        "webpage_url_basename": "watch", "webpage_url_domain": "youtube.com",
        "extractor": "youtube", "extractor_key": "Youtube", "playlist_count": None,
        "playlist": "Chaîne de mesure - Videos", "playlist_id": "UCbench0000000000000000",
        "playlist_title": "Chaîne de mesure - Videos", "playlist_uploader": "Chaîne de mesure",
        "playlist_uploader_id": "@mesure", "n_entries": ENTRIES, "playlist_index": index + 1,
        "__last_playlist_index": ENTRIES, "playlist_autonumber": index + 1,
        "epoch": 1700000000, "duration_string": "10:00", "release_year": None,
        "_version": {"version": "2024.12.13", "current_git_head": None,
                     "release_git_head": "542166962a736ec7d1dc1fd4e7ba7fb29b7f3e88",
                     "repository": "yt-dlp/yt-dlp"},
    }


def run(command):
    """Wall time (ms), peak resident memory of the whole process tree (MB) and output of one run,
    measured by GNU time so that no parent's memory is counted."""
    measured = subprocess.run(["/usr/bin/time", "-f", "%e %M", *command], capture_output=True,
                              check=True, text=True)
    seconds, peak_kib = measured.stderr.strip().splitlines()[-1].split()
    return float(seconds) * 1000, int(peak_kib) / 1024, measured.stdout.strip()


def loaded(name, output):
    """The number of videos a run says it loaded; a run that loaded fewer than ENTRIES stops the
    benchmark, so that a faster run that loads less cannot pass for a better one."""
    count = int(output.split()[0].removeprefix("videos="))
    if count != ENTRIES:
        raise SystemExit(f"{name} loaded {count} videos instead of {ENTRIES}: {output}")
    return output


def piped(fake, consumer):
    return ["sh", "-c", f'"$0" --dump-json bench | {consumer}', fake]


def summary(name, samples):
    times = [s[0] for s in samples]
    memory = [s[1] for s in samples]
    print(f"{name:10s} time {statistics.median(times):7.1f} ms (min {min(times):.1f})"
          f"   peak {statistics.median(memory):6.1f} MB   -> {samples[0][2]}")


def main():
    ours, fake_source = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        lines = os.path.join(folder, "entries.jsonl")
        with open(lines, "w", encoding="utf-8") as out:
            for index in range(ENTRIES):
                out.write(json.dumps(entry(index), ensure_ascii=False) + "\n")
        fake = os.path.join(folder, "yt-dlp")
        shutil.copy(fake_source, fake)
        with open(os.path.join(folder, "fake-yt-dlp.json"), "w") as script:
            json.dump({"runs": [{"stdoutFile": lines}]}, script)
        size_mb = os.path.getsize(lines) / 1e6
        print(f"{ENTRIES} entries, {size_mb:.1f} MB of JSON lines, median of {RUNS} runs")

        results = {"ours": [], "reference": [], "floor": []}
        reference = f"{shlex.quote(sys.executable)} -c {shlex.quote(REFERENCE)}"
        for _ in range(RUNS):
            results["ours"].append(run([ours, folder]))
            loaded("ours", results["ours"][-1][2])
            results["reference"].append(run(piped(fake, reference)))
            loaded("reference", results["reference"][-1][2])
            results["floor"].append(run(piped(fake, "wc -l")))
            loaded("floor", results["floor"][-1][2])
        for name, samples in results.items():
            summary(name, samples)


if __name__ == "__main__":
    main()
