#!/usr/bin/env python3
"""Start-up benchmark: how much later than a bare Qt window does tessaro_3 show its first frame?

Builds a bare window (bench/startup/bare_window.cpp) of the main window's place and size that paints
the same start-up gradient, starts its own Xvfb, and starts the two programs in turn, round after
round. A start is timed from the moment the process is spawned to the moment the gradient's blue
shows on the screen at a point inside the window (read back from the X server every half
millisecond), after which the program is ended. The first rounds are warm-up (the second and later
starts are the ones a user sees every morning) and are left out. Prints each program's median and
the ratio of the medians.

  bench/startup/run_startup_bench.py [--exe build/release/bin/tessaro_3] [--rounds 15] [--heavy]

Build the program first (the release configuration of scripts/run.sh):
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF \\
      -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \\
      -DLUMORA_BUILD_BENCH=OFF && cmake --build build/release
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent

# Inside both windows (they open at 10,10 with 1280x720), clear of the progress ring in the centre.
SAMPLE_POINT = (650, 50)
SCREEN = "1920x1080x24"


class XScreen:
    """Reads single pixels of the root window, which shows whatever is on the screen."""

    def __init__(self, display: str):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        self._x = ctypes.CDLL(name)
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.c_void_p
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XGetPixel.restype = ctypes.c_ulong
        self._x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self._x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open X display {display}")
        self._root = self._x.XDefaultRootWindow(self._display)

    def pixel(self, x: int, y: int) -> int:
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self._x.XGetImage(self._display, self._root, x, y, 1, 1, all_planes, z_pixmap)
        if not image:
            return 0
        value = self._x.XGetPixel(image, 0, 0)
        self._x.XDestroyImage(image)
        return value & 0xFFFFFF

    def close(self):
        self._x.XCloseDisplay(self._display)


def is_gradient_blue(rgb: int) -> bool:
    # The gradient runs from #0D47A1 to #1976D2; a window's grey or white background does not pass.
    r, g, b = rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF
    return b >= 0x90 and r <= 0x30 and g <= 0x90


def build_bare_window(out_dir: Path, heavy: bool) -> Path:
    source = HERE / "bare_window.cpp"
    target = out_dir / ("bare_window_heavy" if heavy else "bare_window")
    if target.exists() and target.stat().st_mtime >= source.stat().st_mtime:
        return target
    out_dir.mkdir(parents=True, exist_ok=True)
    modules = ["Qt6Widgets"] + (["Qt6WebEngineWidgets", "Qt6Pdf"] if heavy else [])
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", *modules], check=True, capture_output=True,
                           text=True).stdout.split()
    command = ["c++", "-std=c++17", "-O2", "-fPIC", str(source), "-o", str(target), *flags]
    if heavy:
        command[1:1] = ["-DBARE_WINDOW_LINK_HEAVY"]
    subprocess.run(command, check=True)
    return target


def start_xvfb():
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN, "-br", "-dpi", "96",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, f":{number}"


def start_session_bus(env):
    """A private session bus, as every desktop has: without one, D-Bus users start one themselves."""
    daemon = shutil.which("dbus-daemon")
    if not daemon:
        return None
    bus = subprocess.Popen([daemon, "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, env=env)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    return bus


def time_first_frame(command, env, screen: XScreen, timeout_s: float) -> float:
    """Milliseconds from spawning `command` to the gradient on the screen; the program is then ended."""
    if is_gradient_blue(screen.pixel(*SAMPLE_POINT)):
        raise RuntimeError("the screen still shows a window from the previous start")
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while True:
            if is_gradient_blue(screen.pixel(*SAMPLE_POINT)):
                elapsed = (time.perf_counter() - start) * 1000.0
                break
            if process.poll() is not None:
                raise RuntimeError(f"{command[0]} ended with {process.returncode} before its first frame:\n"
                                   + process.stderr.read().decode(errors="replace"))
            if time.perf_counter() - start > timeout_s:
                raise RuntimeError(f"{command[0]} showed no frame within {timeout_s} s")
            time.sleep(0.0005)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        process.stderr.close()
    # The next start must find the screen clear.
    deadline = time.perf_counter() + 10
    while is_gradient_blue(screen.pixel(*SAMPLE_POINT)) and time.perf_counter() < deadline:
        time.sleep(0.005)
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default=str(ROOT / "build" / "release" / "bin" / "tessaro_3"),
                        help="the program to time (default: the release build of scripts/run.sh)")
    parser.add_argument("--rounds", type=int, default=15, help="timed rounds (each starts every program once)")
    parser.add_argument("--warmup", type=int, default=2, help="rounds before the timed ones, left out")
    parser.add_argument("--heavy", action="store_true",
                        help="also time the bare window linked with the browser engine and the PDF library")
    parser.add_argument("--no-session-bus", action="store_true",
                        help="run without a session bus (D-Bus users then start one themselves)")
    parser.add_argument("--bare-dir", default=str(ROOT / "build" / "bench-startup"),
                        help="where the bare window is built")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    exe = Path(args.exe).resolve()
    if not exe.is_file():
        sys.exit(f"{exe} does not exist: build the program first (see --help)")
    programs = {"bare window": [str(build_bare_window(Path(args.bare_dir), heavy=False))]}
    if args.heavy:
        programs["bare window + web engine + PDF"] = [str(build_bare_window(Path(args.bare_dir), heavy=True))]
    programs["tessaro_3"] = [str(exe)]

    work = Path(tempfile.mkdtemp(prefix="lumora-startup-bench-"))
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    # One home for every start: caches the first start fills (fonts, the data folder) are there for the next.
    for name in ("home", "runtime", "lumora"):
        (work / name).mkdir(mode=0o700)
    env.update(HOME=str(work / "home"), XDG_RUNTIME_DIR=str(work / "runtime"), LUMORA_HOME=str(work / "lumora"),
               QT_QPA_PLATFORM="xcb")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    server, display = start_xvfb()
    env["DISPLAY"] = display
    bus = None if args.no_session_bus else start_session_bus(env)
    times = {name: [] for name in programs}
    try:
        screen = XScreen(display)
        for round_index in range(args.warmup + args.rounds):
            for name, command in programs.items():
                ms = time_first_frame(command, env, screen, timeout_s=60)
                if round_index >= args.warmup:
                    times[name].append(ms)
        screen.close()
    finally:
        if bus:
            bus.terminate()
            bus.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)

    bare = statistics.median(times["bare window"])
    print(f"first frame under Xvfb, {args.rounds} alternating rounds after {args.warmup} warm-up rounds"
          f"{'' if bus else ', no session bus'}")
    print(f"{'program':34} {'median ms':>10} {'min':>8} {'max':>8} {'x bare':>7}")
    for name, values in times.items():
        median = statistics.median(values)
        print(f"{name:34} {median:10.1f} {min(values):8.1f} {max(values):8.1f} {median / bare:7.2f}")
    per_round = [t / b for t, b in zip(times["tessaro_3"], times["bare window"])]
    ratio = statistics.median(times["tessaro_3"]) / bare
    print(f"ratio tessaro_3 / bare window (medians): {ratio:.2f}; per round: median "
          f"{statistics.median(per_round):.2f}, {min(per_round):.2f} to {max(per_round):.2f}")
    if args.json:
        Path(args.json).write_text(json.dumps({"times_ms": times, "ratio": ratio, "per_round": per_round},
                                              indent=2))


if __name__ == "__main__":
    main()
