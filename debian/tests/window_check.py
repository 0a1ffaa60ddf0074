#!/usr/bin/python3
"""Starts /usr/games/palumek on the X display DISPLAY names and checks, as a player sees it,
that its window covers the screen and shows the banner, then ends it by SIGTERM and expects
exit code 0. Each wait is bounded."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error

PROGRAM = "/usr/games/palumek"
WINDOW_LIMIT = 30  # seconds for the window and its picture to show
EXIT_LIMIT = 10  # seconds for the game to end once signalled
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def fail(message, game=None):
    if game is not None and game.poll() is None:
        game.kill()
    print("window-under-xvfb: " + message, file=sys.stderr)
    sys.exit(1)


def banner_place():
    """The banner picture's place in the window, as the game's layout gives it."""
    with open(os.path.join(SOURCE, "assets", "form1.layout"), encoding="utf-8") as layout:
        text = layout.read()
    for block in re.split(r"\n\s*object ", text):
        if "Picture = 'BANNER'" in block:
            fields = dict(re.findall(r"^\s*(Left|Top|Width|Height) = (\d+)$", block, re.M))
            return tuple(int(fields[k]) for k in ("Left", "Top", "Width", "Height"))
    fail("assets/form1.layout has no banner")
    return None


def game_window(screen):
    """The mapped top-level window whose class is palumek, or None."""
    for window in screen.root.query_tree().children:
        try:
            wm_class = window.get_wm_class()
            mapped = window.get_attributes().map_state == X.IsViewable
        except error.BadWindow:
            continue
        if mapped and wm_class and wm_class[1] == "palumek":
            return window
    return None


def pixel_reader(connection, screen):
    """A function from the raw pixel to (red, green, blue), for the screen's visual."""
    visual = next(v for d in screen.allowed_depths for v in d.visuals
                  if v.visual_id == screen.root_visual)
    bits = next(f.bits_per_pixel for f in connection.display.info.pixmap_formats
                if f.depth == screen.root_depth)

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    def read(data, index):
        size = bits // 8
        value = int.from_bytes(data[index * size:(index + 1) * size], "little")
        return (channel(value, visual.red_mask), channel(value, visual.green_mask),
                channel(value, visual.blue_mask))

    return read


def main():
    connection = display.Display()
    screen = connection.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    left, top, banner_width, banner_height = banner_place()
    # A patch in the banner's bottom right corner, right of its text, where the picture
    # is plain cyan; in the window's coordinates.
    patch = (left + banner_width - 20, top + banner_height - 11, 16, 8)
    read_pixel = pixel_reader(connection, screen)

    folder = tempfile.mkdtemp(prefix="palumek-", dir=os.environ.get("AUTOPKGTEST_TMP"))
    game = subprocess.Popen([PROGRAM], cwd=folder)
    deadline = time.monotonic() + WINDOW_LIMIT
    window = None
    while window is None:
        if game.poll() is not None:
            fail("the game ended with exit code %d before it showed a window" % game.returncode)
        if time.monotonic() > deadline:
            fail("no window of class palumek within %d s" % WINDOW_LIMIT, game)
        time.sleep(0.1)
        window = game_window(screen)

    geometry = window.get_geometry()
    origin = window.translate_coords(screen.root, 0, 0)
    x, y = -origin.x, -origin.y
    print("window 0x%x at %d,%d, %dx%d on a %dx%d screen"
          % (window.id, x, y, geometry.width, geometry.height, width, height))
    if x > 0 or y > 0 or x + geometry.width < width or y + geometry.height < height:
        fail("the window does not cover the screen", game)

    # The layout's places are the window's; the screenshot is the screen's.
    patch = (x + patch[0], y + patch[1], patch[2], patch[3])

    def cyan(rgb):
        red, green, blue = rgb
        return red < 64 and green > 192 and blue > 192

    pixels = []
    while True:
        image = screen.root.get_image(*patch, X.ZPixmap, 0xFFFFFFFF)
        pixels = [read_pixel(image.data, i) for i in range(patch[2] * patch[3])]
        if all(cyan(p) for p in pixels):
            break
        if game.poll() is not None:
            fail("the game ended with exit code %d" % game.returncode)
        if time.monotonic() > deadline:
            fail("the banner's corner at %s is not cyan: %s" % (patch, pixels[0]), game)
        time.sleep(0.1)
    print("the banner's corner at %d,%d is cyan: %s" % (patch[0], patch[1], pixels[0]))

    game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(EXIT_LIMIT)
    except subprocess.TimeoutExpired:
        fail("the game did not end within %d s of SIGTERM" % EXIT_LIMIT, game)
    print("SIGTERM: exit code %d" % status)
    if status != 0:
        fail("the game ended with exit code %d, not 0" % status)


if __name__ == "__main__":
    main()
