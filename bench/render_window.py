#!/usr/bin/env python3
"""What the game costs in a real window: the runner at 1280 by 720 on a virtual X display
(Xvfb, no vertical sync, the software renderer with its threads), played from a fresh
install through every scene over the automation protocol.

For each scene it prints:
  first frame   the longest frame from the tap that leads there until the scene has stood
                0.5 s (its build, its first frames and their drawing: the window waits for
                the drawing before it shows a frame); for the scenes of the launch (loading,
                home page, the garage that hands over to the showroom, the showroom), the
                longest frame while each is up
  idle CPU      the process's CPU time (every thread) over IDLE seconds in which nothing is
                touched, as a share of one core
  and the frame figures of that idle time ("stats": drawing p99, fill, draw calls, frames
  drawn of the frames run).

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
    frames = float(s.get("frames", "nan"))
    return {"first_ms": first, "cpu_pct": 100.0 * (cpu1 - cpu0) / (t1 - t0), "draw_p99": float(s.get("draw_p99", "nan")),
            "fill_max": float(s.get("fill_max", "nan")), "calls_max": float(s.get("draw_calls_max", "nan")),
            "drawn": frames - float(s.get("unchanged", 0)), "frames": frames}


def launch(runner):
    """From the first frame to the showroom standing: the longest frame of each scene on the
    way (each protocol command is one frame in a window; a frame counts for the scene that is
    up after it), the showroom's until it has stood 0.5 s."""
    longest = {}
    for _ in range(2000):
        scene = runner.send("scene")[3:]
        longest[scene] = max(longest.get(scene, 0.0), float(runner.stats().get("wall_max", "0")))
        runner.send("stats reset")
        if scene == "StartGame":
            runner.send("wait 0.5")
            longest[scene] = max(longest[scene], float(runner.stats().get("wall_max", "0")))
            break
    return longest


def enter(runner, tap, scene, idle, seed=None):
    """Taps the way into `scene` (the game's draws seeded first) and measures it there."""
    if seed is not None:
        runner.send(f"seed {seed}")
    runner.send("stats reset")
    runner.send(tap)
    runner.wait_scene(scene)
    return measure(runner, idle)


def play(build, display, idle):
    results = {}
    with tempfile.TemporaryDirectory() as data:
        r = Runner(build, display, data)
        try:
            firsts = launch(r)
            if "StartGame" not in firsts:
                sys.exit("the showroom never came")
            for scene, name in (("Loading", "loading"), ("HomePage", "home page"), ("GameScene", "garage (from home)")):
                if scene in firsts:
                    results[name] = {"first_ms": firsts[scene]}
            r.send("stats reset")
            results["showroom"] = measure(r, idle)
            results["showroom"]["first_ms"] = firsts["StartGame"]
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
            results["level selection"] = enter(r, "tap 1195 85", "ChooseClose", idle)  # the way out
            results["road race"] = enter(r, "tap-frame saiche_2_3.png", "RoadRace", idle, seed=3)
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
            results["lane run"] = enter(r, "tap-frame saiche_2_5_1.png", "GameTwo", idle, seed=3)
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
        m = {k: statistics.median(run[scene].get(k, float("nan")) for run in all_runs if scene in run) for k in keys}
        print(f"{scene:18s} {m['first_ms']:14.1f} {m['cpu_pct']:10.1f} {m['draw_p99']:11.2f} {m['fill_max']:8.2f} "
              f"{m['calls_max']:9.0f} {m['drawn']:5.0f}/{m['frames']:<6.0f}")


if __name__ == "__main__":
    main()
