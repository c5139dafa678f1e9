#!/usr/bin/python3
"""The peer of the demonstration session: numpy and matplotlib draw the
potential-100 line of the same ten charges on the same 600x360 field into a
PNG. Usage: numpy_peer.py OUT.png"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

# The demonstration charges: value, x, y in screen pixels.
CHARGES = [(30, 150, 150), (30, 320, 170), (30, 100, 260), (30, 450, 250), (30, 360, 310),
           (-30, 350, 200), (-30, 180, 230), (-30, 200, 300), (-30, 240, 210), (-30, 280, 190)]
LEFT, TOP, WIDTH, HEIGHT = 20, 40, 600, 360
TARGET = 100.0


def main(out):
    x, y = np.meshgrid(np.arange(LEFT, LEFT + WIDTH, dtype=float),
                       np.arange(TOP, TOP + HEIGHT, dtype=float))
    potential = np.zeros_like(x)
    for q, cx, cy in CHARGES:
        potential += 100.0 * q / np.maximum(np.hypot(x - cx, y - cy), 0.5)
    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes((0, 0, 1, 1))
    ax.set_xlim(LEFT, LEFT + WIDTH)
    ax.set_ylim(TOP + HEIGHT, TOP)
    ax.set_axis_off()
    ax.contour(x, y, potential, levels=[TARGET], colors=["#55ff55"])
    fig.savefig(out, dpi=100)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "peer.png")
