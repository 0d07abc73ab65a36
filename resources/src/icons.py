#!/usr/bin/env python3
"""Writes the SVG sources of zorvane's pictures into this folder.

Every icon is built from the same few parts (page, lock, key, badge...) on a
64 x 64 grid with one palette and one outline width, so the set stays
coherent. render.sh turns the SVG files into the PNG/JPG files the program
bundles; edit the parts here, run render.sh, commit both.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette shared by every picture.
INK = "#263445"      # outlines, text lines
PAPER = "#ffffff"
PAPER2 = "#e6ecf3"   # shaded paper, folds
BLUE = "#2f6fc4"
BLUE_L = "#9cc0ee"
BLUE_D = "#1f4f94"
GOLD = "#f2b230"
GOLD_D = "#c88a12"
GREEN = "#2f9e5b"
RED = "#d64541"
ORANGE = "#f08c2e"
GRAY = "#7b8794"
GRAY_L = "#cfd6de"

SW = 3.2  # outline width on the 64 grid


def svg(body, w=64, h=64, vw=None, vh=None):
    vw = vw or w
    vh = vh or h
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {vw} {vh}">\n{body}\n</svg>\n')


def g(body, tx=0, ty=0, s=1, rot=0):
    return (f'<g transform="translate({tx} {ty}) rotate({rot}) scale({s})">'
            f'{body}</g>')


def line(x1, y1, x2, y2, color=INK, w=SW):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{color}" '
            f'stroke-width="{w}" stroke-linecap="round"/>')


def rect(x, y, w, h, fill, r=0, stroke=INK, sw=SW):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" '
            f'fill="{fill}"{st} stroke-linejoin="round"/>')


def circle(cx, cy, r, fill, stroke=INK, sw=SW):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{st}/>'


def path(d, fill="none", stroke=INK, sw=SW, cap="round"):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return (f'<path d="{d}" fill="{fill}"{st} stroke-linejoin="round" '
            f'stroke-linecap="{cap}"/>')


# ---- parts -----------------------------------------------------------------

def page(x, y, w, h, fold=13, fill=PAPER, lines=0, line_color=GRAY, sw=SW):
    """A sheet with a folded top-right corner and optional text lines."""
    d = (f"M{x} {y + 3} q0 -3 3 -3 H{x + w - fold} L{x + w} {y + fold} "
         f"V{y + h - 3} q0 3 -3 3 H{x + 3} q-3 0 -3 -3 Z")
    out = path(d, fill, sw=sw)
    out += path(f"M{x + w - fold} {y} V{y + fold} H{x + w}", PAPER2, sw=sw)
    if lines:
        top = y + fold + 5
        step = (h - fold - 11) / max(lines - 1, 1) if lines > 1 else 0
        for i in range(lines):
            ly = top + i * step
            x2 = x + w - 7 if i < lines - 1 or lines == 1 else x + w * 0.55
            out += line(x + 7, ly, x2, ly, line_color, 3)
    return out


def lock(cx, cy, s=1.0, opened=False, body=GOLD):
    """A padlock centred on the body's middle; opened lifts the shackle."""
    sw = SW / s
    parts = []
    if opened:
        d = "M-9 -5 V-19 a9 9 0 0 1 18 0 V-14"   # one leg out of the body
    else:
        d = "M-9 -4 V-13 a9 9 0 0 1 18 0 V-4"
    parts.append(path(d, stroke=INK, sw=6))
    parts.append(path(d, stroke=GRAY_L, sw=2))
    parts.append(rect(-14, -6, 28, 22, body, r=4, sw=sw))
    parts.append(circle(0, 2.5, 3.4, INK, stroke=None))
    parts.append(rect(-1.6, 3, 3.2, 7.5, INK, r=1.2, stroke=None))
    return g("".join(parts), cx, cy, s)


def key(x, y, s=1.0, rot=-45, color=GOLD):
    """A key whose bow is centred at (x, y); the shaft points along rot."""
    sw = SW / s
    body = (
        # shaft with two teeth, drawn as one outlined shape
        path("M6 -4 H33 a4 4 0 0 1 0 8 H30 V11 H24 V4 H20 V9 H14 V4 H6 Z",
             color, sw=sw)
        + circle(0, 0, 11, color, sw=sw)
        + circle(-3.5, 0, 3.6, PAPER, sw=sw * 0.8)
    )
    return g(body, x, y, s, rot)


def badge(cx, cy, kind, r=12):
    """Round corner badge: 'in' (import), 'out' (export), 'plus', 'check'."""
    color = {"in": GREEN, "out": BLUE, "plus": GREEN, "check": GREEN,
             "x": RED, "warn": ORANGE}[kind]
    out = circle(cx, cy, r, color, stroke=PAPER, sw=2.5)
    a = r * 0.55
    if kind == "in":
        out += path(f"M{cx} {cy - a} V{cy + a * 0.7} M{cx - a * 0.75} {cy} "
                    f"L{cx} {cy + a * 0.8} L{cx + a * 0.75} {cy}", stroke=PAPER, sw=3.4)
    elif kind == "out":
        out += path(f"M{cx} {cy + a} V{cy - a * 0.7} M{cx - a * 0.75} {cy} "
                    f"L{cx} {cy - a * 0.8} L{cx + a * 0.75} {cy}", stroke=PAPER, sw=3.4)
    elif kind == "plus":
        out += path(f"M{cx} {cy - a} V{cy + a} M{cx - a} {cy} H{cx + a}",
                    stroke=PAPER, sw=3.6)
    elif kind == "check":
        out += path(f"M{cx - a} {cy} L{cx - a * 0.2} {cy + a * 0.75} "
                    f"L{cx + a} {cy - a * 0.7}", stroke=PAPER, sw=3.6)
    elif kind == "x":
        out += path(f"M{cx - a * .75} {cy - a * .75} L{cx + a * .75} {cy + a * .75} "
                    f"M{cx + a * .75} {cy - a * .75} L{cx - a * .75} {cy + a * .75}",
                    stroke=PAPER, sw=3.6)
    elif kind == "warn":
        out += path(f"M{cx} {cy - a} V{cy + a * 0.2}", stroke=PAPER, sw=3.6)
        out += circle(cx, cy + a * 0.85, 1.9, PAPER, stroke=None)
    return out


def envelope(x, y, w, h, fill=PAPER):
    out = rect(x, y, w, h, fill, r=3)
    out += path(f"M{x + 2} {y + 3} L{x + w / 2} {y + h * 0.58} L{x + w - 2} {y + 3}",
                stroke=INK, sw=SW)
    out += path(f"M{x + 3} {y + h - 3} L{x + w * 0.38} {y + h * 0.5} "
                f"M{x + w - 3} {y + h - 3} L{x + w * 0.62} {y + h * 0.5}",
                stroke=BLUE_L, sw=2.4)
    return out


def clipboard(x, y, w, h, sheet=True):
    out = rect(x, y + 4, w, h - 4, "#b07a45", r=4)
    if sheet:
        out += rect(x + 5, y + 10, w - 10, h - 15, PAPER, r=1.5, sw=2.4)
    out += rect(x + w / 2 - 9, y, 18, 9, GRAY_L, r=2.5)
    return out


def server(x, y, w, h):
    unit = h / 3
    out = ""
    for i in range(3):
        uy = y + i * unit
        out += rect(x, uy, w, unit - 2, GRAY_L, r=2.5)
        out += circle(x + 6, uy + (unit - 2) / 2, 2, GREEN, stroke=None)
        out += line(x + 13, uy + (unit - 2) / 2, x + w - 5, uy + (unit - 2) / 2, GRAY, 2.6)
    return out


def window(x, y, w, h, lines=3):
    out = rect(x, y, w, h, PAPER, r=3)
    out += path(f"M{x} {y + 11} V{y + 3} q0 -3 3 -3 H{x + w - 3} q3 0 3 3 V{y + 11} Z",
                BLUE, sw=SW)
    for i in range(lines):
        ly = y + 19 + i * 8
        out += line(x + 7, ly, x + w - (7 if i < lines - 1 else w * 0.45), ly, GRAY, 3)
    return out


def pencil(x, y, s=1.0, rot=-45):
    """A pencil, tip at (x, y), body along rot."""
    sw = SW / s
    body = (
        path("M0 0 L9 -5 H40 V5 H9 Z", GOLD, sw=sw)
        + path("M0 0 L9 -5 V5 Z", "#f6d9a8", sw=sw)
        + path("M0 0 L3.6 -2 V2 Z", INK, stroke=INK, sw=sw * 0.6)
        + rect(40, -5, 7, 10, "#e88c9a", r=2, sw=sw)
        + line(14, 0, 38, 0, GOLD_D, 1.6)
    )
    return g(body, x, y, s, rot)


def star(cx, cy, r, fill=GOLD):
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * 0.42
        a = math.pi / 4 * i - math.pi / 2
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    return path("M" + " L".join(pts) + " Z", fill, sw=2.4)


def gear(cx, cy, r_out, r_in, teeth=8, fill=GRAY_L):
    pts = []
    n = teeth * 4
    for i in range(n):
        a = 2 * math.pi * (i - 0.5) / n
        rr = r_out if (i % 4) in (0, 1) else r_in
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    out = path("M" + " L".join(pts) + " Z", fill, sw=SW)
    out += circle(cx, cy, r_in * 0.42, PAPER, sw=SW)
    return out


def floppy(x, y, w, fill=BLUE):
    out = path(f"M{x + 3} {y} H{x + w - 9} L{x + w} {y + 9} V{y + w - 3} q0 3 -3 3 "
               f"H{x + 3} q-3 0 -3 -3 V{y + 3} q0 -3 3 -3 Z", fill)
    out += rect(x + 12, y, w - 26, 15, GRAY_L, r=1, sw=2.6)
    out += rect(x + w - 22, y + 3, 5, 9, INK, stroke=None)
    out += rect(x + 9, y + w * 0.52, w - 18, w * 0.48 - 5, PAPER, r=2, sw=2.6)
    out += line(x + 15, y + w * 0.52 + 8, x + w - 15, y + w * 0.52 + 8, GRAY_L, 2.4)
    return out


def rosette(cx, cy, r, fill):
    pts = []
    n = 24
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r if i % 2 == 0 else r * 0.86
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    return path("M" + " L".join(pts) + " Z", fill, sw=SW)


def shield(cx, cy, s=1.0, fill=BLUE):
    d = "M0 -26 L21 -19 V-2 C21 13 11 22 0 27 C-11 22 -21 13 -21 -2 V-19 Z"
    body = path(d, fill, sw=SW / s)
    body += path("M0 -19.5 L15 -14.5 V-2 C15 9 8 16 0 20 C-8 16 -15 9 -15 -2 V-14.5 Z",
                 "none", stroke=BLUE_L, sw=1.6 / s)
    body += circle(0, -3, 5.8, GOLD, sw=2.2 / s)
    body += path("M-3 1 L-5 12 H5 L3 1 Z", GOLD, sw=2.2 / s)
    body += circle(0, -3, 2.7, GOLD, stroke=None)
    return g(body, cx, cy, s)


def text(x, y, s, size, color=PAPER, anchor="middle", weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-size="{size}" '
            f'font-weight="{weight}" fill="{color}" text-anchor="{anchor}">{s}</text>')


# ---- icons -------------------------------------------------------------------

def spacing(n_lines, gap):
    total = (n_lines - 1) * gap
    top = 32 - total / 2
    out = ""
    for i in range(n_lines):
        ly = top + i * gap
        out += line(26, ly, 58, ly, INK, 4)
    # arrow showing the distance between lines
    out += path(f"M13 {top - 2} V{top + total + 2}", stroke=BLUE, sw=3.6)
    out += path(f"M7 {top + 5} L13 {top - 2} L19 {top + 5}", stroke=BLUE, sw=3.6)
    out += path(f"M7 {top + total - 5} L13 {top + total + 2} L19 {top + total - 5}",
                stroke=BLUE, sw=3.6)
    return out


def quotes():
    out = ""
    for x in (10, 34):
        out += path(f"M{x + 10} 34 a9 9 0 1 1 9 -9 c0 12 -6 21 -17 25 "
                    f"c5 -4 8 -9 8 -16 Z", BLUE, sw=SW)
    return out


ICONS = {}


def icon(name):
    def deco(fn):
        ICONS[name] = fn
        return fn
    return deco


@icon("encrypted")
def _():
    return envelope(3, 8, 44, 32) + lock(43, 40, 1.05)


@icon("decrypted")
def _():
    return envelope(3, 8, 44, 32) + lock(43, 40, 1.05, opened=True, body="#8fd1a6")


@icon("fileencryption")
def _():
    return page(6, 3, 38, 50, lines=3) + lock(44, 42, 0.95)


@icon("signature")
def _():
    return (page(4, 4, 40, 52, lines=0)
            + path("M10 44 c4 -8 7 -10 8 -6 s-2 8 2 6 s6 -10 9 -7 s1 6 5 4",
                   stroke=BLUE, sw=3.2)
            + pencil(34, 42, 0.95, rot=-50))


@icon("verify")
def _():
    return (path("M20 40 L13 60 L21 56 L25 63 L31 45 Z", RED, sw=2.6)
            + path("M44 40 L51 60 L43 56 L39 63 L33 45 Z", RED, sw=2.6)
            + rosette(32, 27, 23, GREEN)
            + path("M21 27 L29 35 L43 19", stroke=PAPER, sw=5.5))


@icon("keymgmt")
def _():
    return (circle(20, 17, 12, "none", stroke=INK, sw=6)
            + circle(20, 17, 12, "none", stroke=GRAY_L, sw=2.4)
            + key(22, 34, 0.95, rot=60, color=GOLD)
            + key(33, 25, 0.95, rot=20, color=BLUE_L))


@icon("kgpg_key2")
def _():
    return key(16, 18, 1.3, rot=40)


@icon("key_generate")
def _():
    return key(15, 16, 1.15, rot=40) + star(49, 49, 13, GOLD) + star(50, 14, 8, BLUE_L)


@icon("key_import")
def _():
    return key(15, 16, 1.15, rot=40) + badge(48, 48, "in", 14)


@icon("key_export")
def _():
    return key(15, 16, 1.15, rot=40) + badge(48, 48, "out", 14)


@icon("import_key_from_file")
def _():
    return page(4, 3, 38, 50) + key(15, 30, 0.75, rot=0) + badge(48, 48, "in", 14)


@icon("export_key_to_file")
def _():
    return page(4, 3, 38, 50) + key(15, 30, 0.75, rot=0) + badge(48, 48, "out", 14)


@icon("import_key_from_clipboard")
def _():
    return clipboard(5, 3, 40, 52) + key(18, 32, 0.65, rot=0) + badge(48, 48, "in", 14)


@icon("export_key_to_clipboard")
def _():
    return clipboard(5, 3, 40, 52) + key(18, 32, 0.65, rot=0) + badge(48, 48, "out", 14)


@icon("import_key_from_server")
def _():
    return server(3, 6, 44, 42) + key(40, 44, 0.7, rot=-90) + badge(48, 48, "in", 14)


@icon("importkey_editor")
def _():
    return window(3, 5, 46, 46, lines=3) + key(14, 37, 0.6, rot=0) + badge(48, 48, "in", 14)


@icon("configure")
def _():
    return gear(32, 32, 28, 20, teeth=8)


@icon("help")
def _():
    return (circle(32, 32, 27, BLUE)
            + path("M22.5 24 a9.5 9.5 0 1 1 13.5 8.6 c-2.6 1.4 -4 3 -4 6.4 V41",
                   stroke=PAPER, sw=6.5)
            + circle(32, 50, 4, PAPER, stroke=None))


@icon("exit")
def _():
    return (rect(6, 5, 32, 54, GRAY_L, r=2)
            + path("M10 8 L28 13 V58 L10 56 Z", BLUE, sw=SW)
            + circle(23, 35, 2.2, GOLD, stroke=None)
            + path("M34 32 H58 M50 23 L59 32 L50 41", stroke=RED, sw=6))


@icon("quote")
def _():
    return quotes()


@icon("format-line-spacing-normal")
def _():
    return spacing(5, 9)


@icon("format-line-spacing-double")
def _():
    return spacing(4, 13)


@icon("format-line-spacing-triple")
def _():
    return spacing(3, 20)


@icon("txt")
def _():
    return page(9, 3, 46, 58, lines=5, line_color=INK)


@icon("misc_doc")
def _():
    return page(7, 3, 44, 56) + star(46, 47, 15, GOLD)


@icon("edit")
def _():
    return (path("M8 56 H56", stroke=GRAY_L, sw=4)
            + pencil(9, 53, 1.25, rot=-45))


@icon("undo")
def _():
    return (path("M18 22 H38 a16 16 0 0 1 0 32 H24", stroke=INK, sw=10)
            + path("M18 22 H38 a16 16 0 0 1 0 32 H24", stroke=BLUE, sw=4.5)
            + path("M22 6 L5 22 L22 38 Z", BLUE, sw=SW))


@icon("fileopen")
def _():
    return (path("M4 14 q0 -4 4 -4 H22 l5 5 H46 q4 0 4 4 V52 H4 Z", GOLD_D)
            + page(14, 6, 34, 26, fold=9, lines=0)
            + path("M4 52 L13 27 H60 L51 52 Z", GOLD))


@icon("filesave")
def _():
    return floppy(6, 6, 52)


@icon("filesaveas")
def _():
    return floppy(3, 3, 44) + pencil(33, 60, 0.8, rot=-45)


@icon("fileprint")
def _():
    return (page(16, 4, 32, 26, fold=8)
            + rect(4, 24, 56, 24, GRAY_L, r=5)
            + circle(51, 32, 2.2, GREEN, stroke=None)
            + rect(14, 40, 36, 20, PAPER, r=1)
            + line(20, 47, 44, 47, GRAY, 2.6)
            + line(20, 53, 36, 53, GRAY, 2.6))


@icon("button_ok")
def _():
    return circle(32, 32, 27, GREEN) + path("M18 32 L28 42 L47 22", stroke=PAPER, sw=7)


@icon("button_cancel")
def _():
    return (circle(32, 32, 27, RED)
            + path("M21 21 L43 43 M43 21 L21 43", stroke=PAPER, sw=7))


@icon("error")
def _():
    pts = []
    for i in range(8):
        a = math.pi / 4 * i + math.pi / 8
        pts.append(f"{32 + 28 * math.cos(a):.2f} {32 + 28 * math.sin(a):.2f}")
    return (path("M" + " L".join(pts) + " Z", RED, sw=SW)
            + path("M32 15 V36", stroke=PAPER, sw=7.5)
            + circle(32, 47, 4.6, PAPER, stroke=None))


@icon("button_copy")
def _():
    return page(5, 3, 34, 42, fold=10) + page(24, 19, 34, 42, fold=10, lines=3)


@icon("button_cut")
def _():
    return (path("M21 4 L40 40", stroke=INK, sw=6.5) + path("M43 4 L24 40", stroke=INK, sw=6.5)
            + path("M21 4 L40 40", stroke=GRAY_L, sw=2.5)
            + path("M43 4 L24 40", stroke=GRAY_L, sw=2.5)
            + circle(32, 22, 2.4, INK, stroke=None)
            + circle(19, 49, 9.5, "none", stroke=RED, sw=5.5)
            + circle(45, 49, 9.5, "none", stroke=RED, sw=5.5))


@icon("button_paste")
def _():
    return clipboard(4, 3, 40, 54, sheet=False) + page(24, 21, 34, 40, fold=10, lines=3)


@icon("mimetypes/text-plain")
def _():
    return page(9, 3, 46, 58, lines=5)


@icon("mimetypes/unknown")
def _():
    return (page(9, 3, 46, 58, fill=PAPER)
            + path("M25 28 a7 7 0 1 1 10 6.3 c-2 1 -3 2.2 -3 4.7 V41", stroke=GRAY, sw=5)
            + circle(32, 50, 3.3, GRAY, stroke=None))


@icon("mimetypes/application-pdf")
def _():
    return (page(9, 3, 46, 58, lines=3)
            + rect(4, 38, 44, 18, RED, r=3)
            + text(26, 52.5, "PDF", 14))


@icon("mimetypes/image-x-generic")
def _():
    return (rect(4, 8, 56, 48, PAPER, r=3)
            + rect(9, 13, 46, 38, BLUE_L, r=1, sw=2.4)
            + circle(43, 23, 5, GOLD, sw=2.2)
            + path("M9 51 L24 30 L34 42 L40 35 L55 51 Z", GREEN, sw=2.4))


# Not on the 64 grid: pictures shown at their own size.

def statusbar_icon():
    # a paper clip with a warning dot: unencrypted files lie in the attachment folder
    clip = "M3 -4 V5 a3.5 3.5 0 0 1 -7 0 V-7 a5.5 5.5 0 0 1 11 0 V5.5"
    body = (g(path(clip, stroke=INK, sw=2.3), 10.5, 12, 0.82, 35)
            + circle(17.5, 17.5, 5.3, ORANGE, stroke=PAPER, sw=1.2)
            + path("M17.5 14.7 V18", stroke=PAPER, sw=1.8)
            + circle(17.5, 20.4, 0.95, PAPER, stroke=None))
    return svg(body, 24, 24, 24, 24)


def logo(size):
    return svg(shield(32, 33, 1.1), size, size, 64, 64)


def banner(w=1000, h=64):
    body = (
        '<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#ffffff"/><stop offset="0.45" stop-color="#f4f8fd"/>'
        f'<stop offset="1" stop-color="{BLUE_L}"/></linearGradient></defs>'
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>'
        f'<rect y="{h - 4}" width="{w}" height="4" fill="{BLUE}"/>'
    )
    # a faint row of keys drifting to the right edge
    for i, x in enumerate(range(480, w - 130, 70)):
        op = 0.10 + 0.04 * i
        body += f'<g opacity="{min(op, 0.45):.2f}">' + key(x, 30, 0.8, rot=-20 + 25 * (i % 3)) + '</g>'
    return svg(body, w, h, w, h)


def watermark(variant):
    w, h = 164, 314
    top, bottom = (BLUE, BLUE_D) if variant == 2 else ("#2a8a6a", "#1d5e49")
    body = (
        '<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
        '</linearGradient></defs>'
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>'
    )
    for cx, cy, r in ((30, 40, 60), (150, 270, 80)):
        body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffffff" opacity="0.07"/>'
    if variant == 2:
        body += key(52, 92, 2.2, rot=60)
        body += lock(88, 230, 2.2)
    else:
        body += key(44, 72, 1.9, rot=30, color=BLUE_L)
        body += key(60, 150, 1.9, rot=30)
        body += lock(92, 250, 2.0, opened=True, body="#8fd1a6")
    return svg(body, w, h, w, h)


def main():
    for name, fn in ICONS.items():
        target = os.path.join(HERE, name + ".svg")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(svg(fn()))
    extra = {
        "statusbar_icon": statusbar_icon(),
        "logo_small": logo(48),
        "zorvane-logo": logo(160),
        "banner": banner(),
        "keys2": watermark(2),
        "keys3": watermark(3),
    }
    for name, text_ in extra.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(text_)


if __name__ == "__main__":
    main()
