#!/usr/bin/env python3
"""Start-up of the real runner, headless, as whole-process timings.

Runs `garage --headless --no-java --startup-report` several times and prints the median
and the worst of: process start to the loading page's first frame, process start to the
home page's full bar, process start to the showroom's first frame (goal under 1.5 s), the
longest single frame of the home page, and the longest from the full bar to the showroom's
first frame (goal: none over 33 ms). Drawing is counted: the runner lets the GPU
finish each frame before it takes the frame's time.

Usage: bench/startup.py [BUILD_DIR] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    runner = os.path.join(build, "desktop", "garage")
    first, full, showroom, longest, after_bar = [], [], [], [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as data:
            start = time.time_ns()
            out = subprocess.run([runner, "--headless", "--no-java", "--startup-report", "--data-dir", data],
                                 capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        missing = [k for k in ("first_frame_ns", "full_bar_ns", "showroom_frame_ns") if int(values.get(k, 0)) == 0]
        if missing:
            sys.exit(f"startup: the runner reported no {', '.join(missing)}")
        first.append((int(values["first_frame_ns"]) - start) / 1e6)
        full.append((int(values["full_bar_ns"]) - start) / 1e6)
        showroom.append((int(values["showroom_frame_ns"]) - start) / 1e6)
        longest.append(float(values["longest_home_frame_ms"]))
        after_bar.append(float(values.get("longest_after_bar_ms", "nan")))
    for name, xs in (("start to first frame (ms)", first), ("start to full bar (ms)", full),
                     ("start to showroom frame (ms)", showroom),
                     ("longest home page frame (ms)", longest),
                     ("longest frame after the bar (ms)", after_bar)):
        print(f"{name:32s} median {statistics.median(xs):8.1f}   max {max(xs):8.1f}   ({runs} runs)")


if __name__ == "__main__":
    main()
