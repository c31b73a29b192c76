#!/usr/bin/env python3
"""What the game costs in a real window: the runner at 1280 by 720 on a virtual X display
(Xvfb, no vertical sync, the software renderer with its threads), played from a fresh
install through every scene over the automation protocol.

For each scene it prints:
  first frame   the longest frame from the tap that leads there until the scene has stood
                0.5 s (its build, its first frames and their drawing: the window waits for
                the drawing before it shows a frame)
  idle CPU      the process's CPU time (every thread) over IDLE seconds in which nothing is
                touched, as a share of one core
  and the frame figures of that idle time ("stats": drawing p99, fill, draw calls).

Usage: bench/render_window.py [BUILD_DIR] [IDLE_SECONDS] [RUNS]
The medians of RUNS runs are printed last (default 3 runs of 5 s idle per scene).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


class Runner:
    def __init__(self, build, display, data):
        env = dict(os.environ, DISPLAY=display)
        self.proc = subprocess.Popen(
            [os.path.join(build, "desktop", "garage"), "--window", "--size", "1280x720", "--no-java", "--driver",
             "--data-dir", data],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if answer.startswith("ok ") and answer[3:].isdigit():  # multi-line answers
            for _ in range(int(answer[3:])):
                self.proc.stdout.readline()
        return answer

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stats(self):
        answer = self.send("stats")
        return dict(kv.split("=", 1) for kv in answer[3:].split() if "=" in kv)

    def wait_scene(self, name, tries=200):
        for _ in range(tries):
            if self.send("scene") == "ok " + name:
                return True
            self.send("wait 0.05")
        return False

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=20)
        except Exception:
            self.proc.kill()


def measure(runner, idle):
    """First-frame time since the last 'stats reset', then the idle CPU and frame figures."""
    runner.send("wait 0.5")
    first = float(runner.stats().get("wall_max", "nan"))
    runner.send("wait 1.5")  # slide-ins and pop-ups come to rest
    runner.send("stats reset")
    cpu0, t0 = runner.cpu_seconds(), time.monotonic()
    runner.send(f"wait {idle}")
    cpu1, t1 = runner.cpu_seconds(), time.monotonic()
    s = runner.stats()
    runner.send("stats reset")
    return {"first_ms": first, "cpu_pct": 100.0 * (cpu1 - cpu0) / (t1 - t0), "draw_p99": float(s.get("draw_p99", "nan")),
            "fill_max": float(s.get("fill_max", "nan")), "calls_max": float(s.get("draw_calls_max", "nan")),
            "drawn": float(s.get("drawn", s.get("frames", "nan"))), "frames": float(s.get("frames", "nan"))}


def play(build, display, idle):
    results = {}
    with tempfile.TemporaryDirectory() as data:
        r = Runner(build, display, data)
        try:
            r.send("stats reset")
            if not r.wait_scene("StartGame", 600):
                sys.exit("the showroom never came")
            results["showroom"] = measure(r, idle)
            r.send("tap-frame anniu_1_3.png")  # the lucky wheel
            results["lucky wheel"] = measure(r, idle)
            r.send("tap-frame mf/zhuanpan_6.png")  # close
            r.send("wait 1")
            r.send("stats reset")
            r.send("tap-frame zuoyoujian_.png")  # into the garage
            r.wait_scene("GameScene")
            results["garage repair"] = measure(r, idle)
            for station in ("garage wash", "garage fuel pump"):
                r.send("stats reset")
                r.send("tap 1195 85")
                r.send("wait 1")  # the drive
                results[station] = measure(r, idle)
            r.send("stats reset")
            r.send("tap 1195 85")  # the way out
            r.wait_scene("ChooseClose")
            results["level selection"] = measure(r, idle)
            r.send("seed 3")
            r.send("stats reset")
            r.send("tap-frame saiche_2_3.png")  # the road race
            r.wait_scene("RoadRace")
            results["road race"] = measure(r, idle)
        finally:
            r.quit()
    with tempfile.TemporaryDirectory() as data:
        # The lane run from a second fresh install, before the race has worn the car.
        r = Runner(build, display, data)
        try:
            r.wait_scene("StartGame", 600)
            r.send("wait 1")
            r.send("tap-frame zuoyoujian_.png")
            r.wait_scene("GameScene")
            r.send("wait 1")
            for _ in range(2):
                r.send("tap 1195 85")
                r.send("wait 1")
            r.send("tap 1195 85")
            r.wait_scene("ChooseClose")
            r.send("wait 1")
            r.send("seed 3")
            r.send("stats reset")
            r.send("tap-frame saiche_2_5_1.png")  # the lane run
            r.wait_scene("GameTwo")
            results["lane run"] = measure(r, idle)
        finally:
            r.quit()
    return results


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    display = ":%d" % (200 + os.getpid() % 700)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists("/tmp/.X11-unix/X" + display[1:]):
                break
            time.sleep(0.025)
        all_runs = [play(build, display, idle) for _ in range(runs)]
    finally:
        xvfb.terminate()
        xvfb.wait()
    keys = ("first_ms", "cpu_pct", "draw_p99", "fill_max", "calls_max", "drawn", "frames")
    print(f"{'scene':18s} {'first frame ms':>14s} {'idle CPU %':>10s} {'draw p99 ms':>11s} {'fill max':>8s} "
          f"{'calls max':>9s} {'drawn/frames':>12s}   (medians of {runs} runs, {idle:g} s idle)")
    for scene in all_runs[0]:
        m = {k: statistics.median(run[scene][k] for run in all_runs if scene in run) for k in keys}
        print(f"{scene:18s} {m['first_ms']:14.1f} {m['cpu_pct']:10.1f} {m['draw_p99']:11.2f} {m['fill_max']:8.2f} "
              f"{m['calls_max']:9.0f} {m['drawn']:5.0f}/{m['frames']:<6.0f}")


if __name__ == "__main__":
    main()
