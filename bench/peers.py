#!/usr/bin/env python3
"""Whole-process comparison of the mirabel command line with ImageMagick and vips.

Every task runs as three separate processes (ours, ImageMagick, vips) started in turn, round after
round, so that a drift in the machine's speed touches all three alike. Each run is timed from the
start of the process to its exit (start-up included), and its peak resident memory is the
kernel's own figure for the finished child. The table prints the median of each and the ratios of
our median to each peer's.

    bench/peers.py --mirabel build-bench/mirabel [--before OLD] [--rounds 7] [--work DIR]
                   [--tasks a,b]

--before runs a second build of ours (an older one) in the same rounds, for before-and-after
figures measured against the same peers.

Each tool writes into a folder of its own, and the system's pending writes are flushed (untimed)
before every run, so that a run is not charged for another's writes reaching the disk.

The inputs are generated once into the work folder (a 4000 x 3000 photo-like picture from
ImageMagick's plasma, its BMP and PPM copies, a 30-frame GIF, an 8 x 8 BMP). vips reads and
writes PPM where the others use BMP: both are uncompressed, and vips has no BMP codec of its own.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

IM = "convert-im6.q16"
VIPS = "vips"


def make_inputs(work):
    """Creates the inputs that are missing; returns their paths by name."""
    p = {n: os.path.join(work, f) for n, f in [
        ("png", "photo.png"), ("bmp", "photo.bmp"), ("ppm", "photo.ppm"),
        ("gif30", "frames30.gif"), ("tiny_bmp", "tiny.bmp"), ("tiny_ppm", "tiny.ppm")]}

    def run(*args):
        subprocess.run(args, check=True)

    if not os.path.exists(p["png"]):
        # Plasma gives smooth areas with fine detail, which codecs and quantisers treat much as
        # they treat a photograph; a light blur removes the plasma's single-pixel speckle.
        run(IM, "-seed", "20", "-size", "4000x3000", "plasma:fractal", "-blur", "0x0.7",
            "-depth", "8", "-type", "TrueColor", "PNG24:" + p["png"])
    if not os.path.exists(p["bmp"]):
        run(IM, p["png"], "-type", "TrueColor", "BMP3:" + p["bmp"])
    if not os.path.exists(p["ppm"]):
        run(IM, p["png"], p["ppm"])
    if not os.path.exists(p["gif30"]):
        # Thirty 1600 x 1200 frames, each the picture moved a little further, as a slide show.
        frame = os.path.join(work, "frame.png")
        run(IM, p["png"], "-resize", "1600x1200!", frame)
        args = [IM, "-delay", "10"]
        for i in range(30):
            args += ["(", frame, "-roll", "+%d+%d" % (i * 37, i * 11), ")"]
        run(*args, "+dither", "-colors", "256", p["gif30"])
        os.remove(frame)
    if not os.path.exists(p["tiny_bmp"]):
        run(IM, "-seed", "3", "-size", "8x8", "plasma:", "-type", "TrueColor", "BMP3:" + p["tiny_bmp"])
    if not os.path.exists(p["tiny_ppm"]):
        run(IM, p["tiny_bmp"], p["tiny_ppm"])
    return p


def tasks(mirabel, p, outs):
    """(name, ours, ImageMagick, vips or None, lossless): each command is an argument list.
    outs holds each tool's own output folder ("ours", "im", "vips")."""
    def ours(output, src, *opts):
        return [mirabel, "--export", os.path.join(outs["ours"], output), *opts, src]

    def im(src, output, *opts):
        return [IM, src, *opts, os.path.join(outs["im"], output)]

    def vips(op, src, output, *args):
        # "--" ends vips's options, so that negative numbers pass as values.
        opts = [a for a in args if a.startswith("--")]
        rest = [a for a in args if not a.startswith("--")]
        return [VIPS, op, *opts, "--", src, os.path.join(outs["vips"], output), *rest]

    def effect(name, value, im_opts, vips_cmd):
        arg = name if value is None else "%s=%s" % (name, value)
        return (name, ours("e.bmp", p["bmp"], "--effect", arg), im(p["bmp"], "e.bmp", *im_opts),
                vips_cmd, False)

    return [
        ("start-8x8-bmp-bmp", ours("t.bmp", p["tiny_bmp"]), im(p["tiny_bmp"], "t.bmp"),
         vips("copy", p["tiny_ppm"], "t.ppm"), True),
        ("bmp-bmp", ours("c.bmp", p["bmp"]), im(p["bmp"], "c.bmp"),
         vips("copy", p["ppm"], "c.ppm"), True),
        ("bmp-png", ours("c.png", p["bmp"]), im(p["bmp"], "c.png"),
         vips("copy", p["ppm"], "c.png[filter=all]"), True),
        ("png-gif", ours("c.gif", p["png"]), im(p["png"], "c.gif"),
         vips("copy", p["png"], "c.gif"), False),
        ("png-tiff-lzw", ours("c.tif", p["png"], "--tiff-compression", "5"),
         im(p["png"], "c.tif", "-compress", "LZW", "-define", "tiff:predictor=2"),
         vips("copy", p["png"], "c.tif[compression=lzw,predictor=horizontal]"), True),
        ("gif30-png", ours("g.png", p["gif30"]), im(p["gif30"] + "[0]", "g.png"),
         vips("copy", p["gif30"], "g.png[filter=all]"), True),
        effect("negative", None, ["-negate"], vips("invert", p["ppm"], "e.ppm")),
        effect("mirror-horizontal", None, ["-flop"], vips("flip", p["ppm"], "e.ppm", "horizontal")),
        effect("mirror-vertical", None, ["-flip"], vips("flip", p["ppm"], "e.ppm", "vertical")),
        effect("rotate", "90", ["-rotate", "90"], vips("rot", p["ppm"], "e.ppm", "d90")),
        effect("gray", None, ["-grayscale", "Rec601Luma"],
               vips("colourspace", p["ppm"], "e.ppm", "b-w")),
        effect("brightness-contrast", "20,30", ["-brightness-contrast", "8x23"],
               vips("linear", p["ppm"], "e.ppm", "1.6", "-56", "--uchar")),
        effect("rgb", "20,-10,5", ["-channel", "R", "-evaluate", "add", "8%", "-channel", "G",
                                   "-evaluate", "subtract", "4%", "-channel", "B", "-evaluate",
                                   "add", "2%", "+channel"],
               vips("linear", p["ppm"], "e.ppm", "1 1 1", "20 -10 5", "--uchar")),
        # vips has no single command that turns hue, saturation and lightness together.
        effect("hsl", "30,20,10", ["-modulate", "110,120,117"], None),
    ]


def run_once(cmd):
    """Wall seconds and peak resident kilobytes of one whole process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), proc.returncode, err.strip()))
    return wall, usage.ru_maxrss


def output_size(cmd):
    """The size of the file a command wrote (its output argument, vips options stripped)."""
    for a in cmd:
        path = a.split("[")[0]
        if os.path.dirname(path) and os.path.basename(path)[:2] in ("t.", "c.", "g.", "e."):
            if os.path.exists(path):
                return os.path.getsize(path)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mirabel", required=True)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "mirabel-peers"))
    ap.add_argument("--tasks", default="", help="comma-separated task names (default all)")
    ap.add_argument("--before", default="", help="an older build of ours, run in the same rounds")
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    have_vips = shutil.which(VIPS) is not None
    p = make_inputs(a.work)
    out = tempfile.mkdtemp(prefix="out-", dir=a.work)
    outs = {tool: os.path.join(out, tool) for tool in ("ours", "im", "vips", "before")}
    for d in outs.values():
        os.makedirs(d)
    wanted = set(filter(None, a.tasks.split(",")))
    chosen = [t for t in tasks(os.path.abspath(a.mirabel), p, outs)
              if not wanted or t[0] in wanted]
    if a.before:
        old = {t[0]: t[1] for t in tasks(os.path.abspath(a.before), p, dict(outs, ours=outs["before"]))}
        chosen = [t + (old[t[0]],) for t in chosen]
    else:
        chosen = [t + (None,) for t in chosen]
    tools = ["ours", "im", "vips", "before"]
    times = {t[0]: {k: [] for k in tools} for t in chosen}
    peaks = {t[0]: {k: [] for k in tools} for t in chosen}
    sizes = {t[0]: {} for t in chosen}
    order = list(range(4))
    try:
        measure(a.rounds, chosen, have_vips, tools, times, peaks, sizes, order)
    finally:
        shutil.rmtree(out, ignore_errors=True)
    report(a.rounds, chosen, tools, times, peaks, sizes)


def measure(rounds, chosen, have_vips, tools, times, peaks, sizes, order):
    for r in range(rounds + 1):  # round 0 warms the caches and is not counted
        for name, ours, im, vips, _, before in chosen:
            cmds = [ours, im, vips if have_vips else None, before]
            random.shuffle(order)
            for i in order:
                if cmds[i] is None:
                    continue
                # Every run starts with the disk idle: no run waits for the writes of another,
                # nor of its own previous round, to reach the disk (a file truncated or replaced
                # while its pages are still being written has to wait for them).
                os.sync()
                wall, peak = run_once(cmds[i])
                if r > 0:
                    times[name][tools[i]].append(wall)
                    peaks[name][tools[i]].append(peak)
                else:
                    sizes[name][tools[i]] = output_size(cmds[i])
        print("round %d of %d done" % (r, rounds), file=sys.stderr)


def report(rounds, chosen, tools, times, peaks, sizes):
    def med(v):
        return statistics.median(v) if v else None

    with_before = any(t[5] for t in chosen)
    print("Whole processes, median of %d rounds; ms = wall milliseconds, MB = peak resident "
          "megabytes, x = ours / peer, B = output bytes of lossless tasks" % rounds)
    cols = [("ours ms", 9), ("IM ms", 9), ("vips ms", 9), ("x IM", 6), ("x vips", 6),
            ("ours MB", 7), ("IM MB", 7), ("vips MB", 7), ("ours B", 10), ("IM B", 10),
            ("vips B", 10)]
    if with_before:
        cols += [("before ms", 9), ("before x IM", 11), ("before MB", 9)]
    head = "%-20s " % "task" + " ".join("%*s" % (w, n) for n, w in cols)
    print(head)
    print("-" * len(head))
    for name, _, _, _, lossless, _ in chosen:
        t = {k: med(times[name][k]) for k in tools}
        m = {k: med(peaks[name][k]) for k in tools}

        def ms(k, w=9):
            return "%*.1f" % (w, t[k] * 1000) if t[k] else "%*s" % (w, "-")

        def ratio(k, of="ours", w=6):
            return "%*.2f" % (w, t[of] / t[k]) if t[k] and t[of] else "%*s" % (w, "-")

        def mb(k, w=7):
            return "%*.1f" % (w, m[k] / 1024) if m[k] else "%*s" % (w, "-")

        def size(k):
            s = sizes[name].get(k)
            return "%10d" % s if s and lossless else "%10s" % "-"

        row = [ms("ours"), ms("im"), ms("vips"), ratio("im"), ratio("vips"), mb("ours"), mb("im"),
               mb("vips"), size("ours"), size("im"), size("vips")]
        if with_before:
            row += [ms("before"), ratio("im", "before", 11), mb("before", 9)]
        print("%-20s " % name + " ".join(row))


if __name__ == "__main__":
    main()
