#!/usr/bin/env python3
"""How long plain Korrin takes from its start to its first frame with the
main menu on the screen: Xvfb at 640 x 480 with its frame buffer kept as a
file, the program started in a fresh home each run (a new user's first
start: the ini files are made), the screen read every 5 ms until the four
buttons show in their resting colour. Prints each run and the median.

    Bench/StartToMenu.py [--game build/bench/Game] [--runs 5]
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Tools/ContentBuilder/Inc/StartMenuLayout.h: the buttons' left edges and
# middles as fractions of the screen, and their resting colour.
BUTTONS = [(0.35, 0.34), (0.35, 0.46), (0.35, 0.58), (0.35, 0.70)]
RESTING = (36, 58, 104)


def start_screen(fbdir):
    """Xvfb on a free display; its process and the display's name."""
    read, write = os.pipe()
    screen = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-noreset", "-nolisten", "tcp", "-screen", "0",
                               "640x480x24", "-fbdir", fbdir], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.endswith(b"\n"):
        screen.kill()
        raise RuntimeError("Xvfb did not start")
    return screen, ":" + number.decode().strip()


def menu_shown(dump):
    """Whether the frame buffer (X window dump) shows the four buttons."""
    if len(dump) < 100:
        return False
    header, width, height, order, bpp, line, colours = (struct.unpack_from(">I", dump, 4 * i)[0]
                                                        for i in (0, 4, 5, 7, 11, 12, 19))
    if width != 640 or height != 480 or bpp != 32:
        return False
    pixels = header + colours * 12
    for fx, fy in BUTTONS:
        at = pixels + int(fy * 480) * line + (int(fx * 640) + 4) * 4
        if at + 4 > len(dump):
            return False
        p = dump[at:at + 4]
        rgb = (p[2], p[1], p[0]) if order == 0 else (p[1], p[2], p[3])
        if any(abs(a - b) > 2 for a, b in zip(rgb, RESTING)):
            return False
    return True


def one_run(korrin, seconds=60.0):
    root = tempfile.mkdtemp(prefix="zrstartmenu")
    fbdir = os.path.join(root, "fb")
    os.mkdir(fbdir)
    screen, display = start_screen(fbdir)
    game = None
    try:
        env = {k: v for k, v in os.environ.items() if k != "XDG_DATA_HOME"}
        env.update(HOME=os.path.join(root, "home"), DISPLAY=display, SDL_VIDEODRIVER="x11",
                   LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
        os.mkdir(env["HOME"])
        dump_path = os.path.join(fbdir, "Xvfb_screen0")
        start = time.monotonic()
        game = subprocess.Popen([korrin], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                cwd=os.path.dirname(korrin))
        while time.monotonic() - start < seconds:
            with open(dump_path, "rb") as f:
                if menu_shown(f.read()):
                    return time.monotonic() - start
            if game.poll() is not None:
                raise RuntimeError(f"Korrin ended with status {game.returncode}")
            time.sleep(0.005)
        raise RuntimeError("no menu on the screen after a minute")
    finally:
        if game and game.poll() is None:
            game.terminate()
            try:
                game.wait(20)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
        screen.terminate()
        screen.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(SOURCE, "build", "bench", "Game"))
    parser.add_argument("--runs", type=int, default=5)
    opts = parser.parse_args()
    korrin = os.path.join(os.path.abspath(opts.game), "System", "Korrin")
    if not os.access(korrin, os.X_OK):
        sys.exit(f"{korrin}: not built")
    if not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed")
    times = []
    for i in range(max(1, min(opts.runs, 50))):
        times.append(one_run(korrin))
        print(f"run {i + 1}: {times[-1] * 1000:.0f} ms")
    print(f"start to the first menu frame: median {statistics.median(times) * 1000:.0f} ms, "
          f"best {min(times) * 1000:.0f} ms of {len(times)}")


if __name__ == "__main__":
    main()
