#!/usr/bin/env python3
"""Writes runtime/skinfiles/<name>.skinres: one Qt style sheet per skin the skin chooser
offers, and the tick images of the check boxes (tick-<colour>.png). Each skin is a
palette; the sheet is the same for all. Run it after changing a palette (a developer's
tool, not part of the build). It refuses a palette whose text, keyboard-focus mark or tick
would be hard to see (contrast below 4.5:1)."""
import os, struct, sys, zlib

# name: (window, text, base, base text, button, button text, highlight, highlight text,
#        header, header text, tile, tile text, border)
P = {
 "Black":                ("#2b2b2b", "#f0f0f0", "#3a3a3a", "#ffffff", "#444444", "#f0f0f0", "#e8a33d", "#1a1a1a", "#111111", "#f5f5f5", "#3f3f3f", "#ffffff", "#5c5c5c"),
 "Blue":                 ("#dbe8f7", "#10243d", "#ffffff", "#10243d", "#c3d8f1", "#10243d", "#2f6fbd", "#ffffff", "#2f6fbd", "#ffffff", "#ffffff", "#173a63", "#8fb0d8"),
 "Blueprint":            ("#1d3f6e", "#eef4ff", "#26497c", "#ffffff", "#2d5690", "#ffffff", "#f5f7fa", "#14305a", "#132b4d", "#eef4ff", "#24528f", "#ffffff", "#7d9cc8"),
 "Caramel":              ("#f1e3cc", "#3d2a12", "#fffaf1", "#3d2a12", "#e3cba5", "#3d2a12", "#9a6428", "#ffffff", "#8a5a24", "#fff6e8", "#fff6e6", "#5a3a16", "#c7a67a"),
 "Coffee":               ("#e6d8c6", "#33240f", "#fbf6ef", "#33240f", "#d4bfa3", "#33240f", "#6b4a26", "#ffffff", "#5c3f20", "#f8efe2", "#fbf3e8", "#4a3217", "#b39772"),
 "DarkRoom":             ("#3b3b3d", "#e8e8e8", "#2e2e30", "#f2f2f2", "#4a4a4d", "#eeeeee", "#6d9ad0", "#111111", "#252527", "#e8e8e8", "#47474a", "#f5f5f5", "#636366"),
 "DarkSide":             ("#2f3033", "#e6e6e6", "#26272a", "#f0f0f0", "#404145", "#ececec", "#5b8bc5", "#0d0d0d", "#1d1e20", "#e6e6e6", "#3a3b3f", "#f5f5f5", "#57585d"),
 "DevExpressDarkStyle":  ("#333333", "#ebebeb", "#262626", "#f2f2f2", "#454545", "#ebebeb", "#58a6e6", "#101010", "#1f1f1f", "#ebebeb", "#404040", "#ffffff", "#595959"),
 "DevExpressStyle":      ("#f2f2f2", "#202020", "#ffffff", "#202020", "#e3e3e3", "#202020", "#336bab", "#ffffff", "#336bab", "#ffffff", "#ffffff", "#1e3d63", "#c2c2c2"),
 "Foggy":                ("#e6e9ec", "#232a31", "#fbfcfd", "#232a31", "#d5dbe1", "#232a31", "#5b7590", "#ffffff", "#8c9cad", "#10161c", "#fafbfc", "#2c3b4a", "#b3bec9"),
 "GlassOceans":          ("#d6eaf3", "#0f2e3d", "#f7fcff", "#0f2e3d", "#b8dbea", "#0f2e3d", "#1f7a9e", "#ffffff", "#1f7a9e", "#ffffff", "#f3fbff", "#134a61", "#86bdd3"),
 "HighContrast":         ("#000000", "#ffffff", "#000000", "#ffff00", "#000000", "#ffffff", "#00ffff", "#000000", "#000000", "#ffffff", "#000000", "#ffffff", "#ffffff"),
 "iMaginary":            ("#f5f6f8", "#1f2328", "#ffffff", "#1f2328", "#e4e7eb", "#1f2328", "#3b73b9", "#ffffff", "#3f6ca6", "#ffffff", "#ffffff", "#24476f", "#c5cbd3"),
 "Lilian":               ("#f0e9f5", "#2d1f38", "#fdfbff", "#2d1f38", "#e0d2ea", "#2d1f38", "#7b4f9c", "#ffffff", "#7b4f9c", "#ffffff", "#fcf9ff", "#4f2f68", "#c3aed3"),
 "LiquidSky":            ("#dcecf9", "#0e2a43", "#ffffff", "#0e2a43", "#bcd9f1", "#0e2a43", "#236cab", "#ffffff", "#3b8ed6", "#0a1d2e", "#f6fbff", "#15436a", "#8ebde3"),
 "LondonLiquidSky":      ("#e1edf5", "#152838", "#ffffff", "#152838", "#c6dbea", "#152838", "#30719f", "#ffffff", "#30719f", "#ffffff", "#f6fafd", "#1d4664", "#98bbd3"),
 "McSkin":               ("#ececec", "#1e1e1e", "#ffffff", "#1e1e1e", "#dcdcdc", "#1e1e1e", "#2f68bd", "#ffffff", "#c8c8c8", "#1e1e1e", "#fafafa", "#2a2a2a", "#b4b4b4"),
 "Metropolis":           ("#ffffff", "#222222", "#ffffff", "#222222", "#ececec", "#222222", "#1a6cb3", "#ffffff", "#1a6cb3", "#ffffff", "#f3f8fd", "#15548a", "#cfcfcf"),
 "MetropolisDark":       ("#262626", "#eeeeee", "#1c1c1c", "#f5f5f5", "#3a3a3a", "#eeeeee", "#3f9de6", "#0a0a0a", "#141414", "#eeeeee", "#333333", "#ffffff", "#4f4f4f"),
 "MoneyTwins":           ("#d9e6f2", "#14263a", "#fafdff", "#14263a", "#bfd3e6", "#14263a", "#3e6f9e", "#ffffff", "#3e6f9e", "#ffffff", "#f5f9fd", "#1f3f5f", "#93afc9"),
 "Office2007Black":      ("#d7d9dc", "#1b1b1b", "#ffffff", "#1b1b1b", "#c1c4c8", "#1b1b1b", "#e59a2e", "#1b1b1b", "#3a3d41", "#f2f2f2", "#f7f7f8", "#2b2b2b", "#a3a7ac"),
 "Office2007Blue":       ("#d5e4f3", "#15283f", "#ffffff", "#15283f", "#bed5ee", "#15283f", "#f2b84b", "#1e1e1e", "#3f6ea8", "#ffffff", "#f7fbff", "#1c3e66", "#8fb1d9"),
 "Office2007Green":      ("#d9ead9", "#15301a", "#ffffff", "#15301a", "#c0dcc1", "#15301a", "#327a3d", "#ffffff", "#3b7843", "#ffffff", "#f6fbf6", "#1e4a25", "#95c09a"),
 "Office2007Pink":       ("#f5e1ea", "#3d1426", "#fffafc", "#3d1426", "#ecc7d7", "#3d1426", "#b24a78", "#ffffff", "#b24a78", "#ffffff", "#fff7fa", "#6b2345", "#d9a0b8"),
 "Office2007Silver":     ("#e3e6ea", "#1c2026", "#ffffff", "#1c2026", "#cfd4da", "#1c2026", "#e8a33d", "#1c1c1c", "#5d6772", "#ffffff", "#fafbfc", "#2e3540", "#aab2bc"),
 "Office2010Black":      ("#c9cbcf", "#121212", "#f4f4f5", "#121212", "#b0b3b8", "#121212", "#f0c05a", "#121212", "#4b4e53", "#f2f2f2", "#f0f0f1", "#1f1f1f", "#8c9096"),
 "Office2010Blue":       ("#d2e0f0", "#112640", "#ffffff", "#112640", "#bcd1e9", "#112640", "#f3c457", "#1e1e1e", "#3c6aa5", "#ffffff", "#f7fbff", "#163a64", "#8aaad0"),
 "Office2010Silver":     ("#e9ecef", "#1d2126", "#ffffff", "#1d2126", "#d6dbe0", "#1d2126", "#f3c457", "#1e1e1e", "#5d6772", "#ffffff", "#fbfbfc", "#2b323a", "#b5bcc4"),
 "Office2013DarkGray":   ("#d4d4d4", "#1a1a1a", "#f7f7f7", "#1a1a1a", "#bebebe", "#1a1a1a", "#2b6cb0", "#ffffff", "#444444", "#f5f5f5", "#f0f0f0", "#222222", "#a0a0a0"),
 "Office2013LightGray":  ("#ebebeb", "#1e1e1e", "#ffffff", "#1e1e1e", "#dadada", "#1e1e1e", "#2b6cb0", "#ffffff", "#2b6cb0", "#ffffff", "#fafafa", "#1e3f66", "#c0c0c0"),
 "Office2013White":      ("#ffffff", "#202020", "#ffffff", "#202020", "#f0f0f0", "#202020", "#2b6cb0", "#ffffff", "#ffffff", "#1d4f86", "#f5f8fc", "#1d4f86", "#d4d4d4"),
 "Office2016Colorful":   ("#f3f3f3", "#1f1f1f", "#ffffff", "#1f1f1f", "#e1e1e1", "#1f1f1f", "#2b579a", "#ffffff", "#2b579a", "#ffffff", "#ffffff", "#1f3f70", "#c6c6c6"),
 "Office2016Dark":       ("#2d2d2d", "#f0f0f0", "#1e1e1e", "#f5f5f5", "#444444", "#f0f0f0", "#5b9bd5", "#0f0f0f", "#1a1a1a", "#f0f0f0", "#3c3c3c", "#ffffff", "#5a5a5a"),
 "Pumpkin":              ("#f9e3cc", "#3a1d04", "#fffaf3", "#3a1d04", "#f3c99c", "#3a1d04", "#a84f0a", "#ffffff", "#b3550c", "#ffffff", "#fff6ec", "#6a3307", "#e0a56c"),
 "Seven":                ("#dfe9f5", "#12243a", "#ffffff", "#12243a", "#c9dbef", "#12243a", "#2e69bb", "#ffffff", "#5b8fcc", "#071525", "#f7fbff", "#1b3d66", "#97b6db"),
 "SevenClassic":         ("#e8edf3", "#161e28", "#ffffff", "#161e28", "#d3dce7", "#161e28", "#3169c6", "#ffffff", "#3169c6", "#ffffff", "#fafcfe", "#1f3f6e", "#a9b8ca"),
 "Sharp":                ("#3c3f44", "#ececec", "#2c2e32", "#f5f5f5", "#50545a", "#ececec", "#e0a21c", "#141414", "#24262a", "#ececec", "#474b51", "#ffffff", "#666a71"),
 "SharpPlus":            ("#34373c", "#eeeeee", "#25272b", "#f5f5f5", "#4a4e55", "#eeeeee", "#3fa2d9", "#0f0f0f", "#1d1f22", "#eeeeee", "#41454b", "#ffffff", "#60646b"),
 "Silver":               ("#e6e7e9", "#1c1d20", "#ffffff", "#1c1d20", "#d1d3d7", "#1c1d20", "#4f6f96", "#ffffff", "#8d939b", "#0c0d0f", "#fafafa", "#2b2f35", "#b1b5bb"),
 "SpringTime":           ("#e5f3df", "#1b3313", "#fbfff9", "#1b3313", "#cbe6bf", "#1b3313", "#3b7a28", "#ffffff", "#3b7a28", "#ffffff", "#f8fff4", "#27531b", "#9fcd8c"),
 "Stardust":             ("#ece8e1", "#24211c", "#fffdf9", "#24211c", "#dcd5ca", "#24211c", "#7a6a52", "#ffffff", "#7a6a52", "#ffffff", "#fcfaf6", "#433a2c", "#bdb3a3"),
 "Summer2008":           ("#f6f0cf", "#2e2a0c", "#fffef5", "#2e2a0c", "#ece1a3", "#2e2a0c", "#4a7423", "#ffffff", "#4a7423", "#ffffff", "#fffdf0", "#3d5c1d", "#d3c67e"),
 "TheAsphaltWorld":      ("#c9cacc", "#141516", "#f2f2f3", "#141516", "#b1b3b6", "#141516", "#444a52", "#ffffff", "#3c3f43", "#f0f0f0", "#ededee", "#222427", "#8e9094"),
 "Valentine":            ("#fbe3e8", "#3f0f1a", "#fffafb", "#3f0f1a", "#f4c4cf", "#3f0f1a", "#c1304f", "#ffffff", "#c1304f", "#ffffff", "#fff6f8", "#7a1d31", "#e29aab"),
 "VisualStudio2013Blue": ("#d6dbe9", "#161b26", "#ffffff", "#161b26", "#c0c8dc", "#161b26", "#3a5f9f", "#ffffff", "#35496a", "#ffffff", "#f7f8fb", "#26355a", "#9ba7c3"),
 "VisualStudio2013Dark": ("#2d2d30", "#f1f1f1", "#1e1e1e", "#f1f1f1", "#3f3f46", "#f1f1f1", "#3399ff", "#0a0a0a", "#1e1e1e", "#f1f1f1", "#3e3e42", "#ffffff", "#555559"),
 "VisualStudio2013Light":("#eeeef2", "#1e1e1e", "#ffffff", "#1e1e1e", "#dcdce4", "#1e1e1e", "#3399ff", "#0a0a0a", "#e2e2e8", "#1e1e1e", "#fbfbfd", "#1e3f6e", "#c1c1cc"),
 "VS2010":               ("#d5dcea", "#141c2b", "#ffffff", "#141c2b", "#bfcae0", "#141c2b", "#f5cc84", "#1e1e1e", "#293955", "#ffffff", "#f6f8fc", "#20304f", "#8fa0c2"),
 "Whiteprint":           ("#fbfbfb", "#1f2a36", "#ffffff", "#1f2a36", "#eef1f4", "#1f2a36", "#2d5b8c", "#ffffff", "#eef1f4", "#1f2a36", "#ffffff", "#24496f", "#c8d0d9"),
 "Xmas2008Blue":         ("#d7e6f6", "#0f2340", "#ffffff", "#0f2340", "#bcd3ee", "#0f2340", "#b8232f", "#ffffff", "#1d4f91", "#ffffff", "#f6faff", "#173d70", "#89abd6"),
}

ORDER = ("Black Blue Blueprint Caramel Coffee DarkRoom DarkSide DevExpressDarkStyle DevExpressStyle Foggy "
         "GlassOceans HighContrast iMaginary Lilian LiquidSky LondonLiquidSky McSkin Metropolis MetropolisDark "
         "MoneyTwins Office2007Black Office2007Blue Office2007Green Office2007Pink Office2007Silver Office2010Black "
         "Office2010Blue Office2010Silver Office2013DarkGray Office2013LightGray Office2013White Office2016Colorful "
         "Office2016Dark Pumpkin Seven SevenClassic Sharp SharpPlus Silver SpringTime Stardust Summer2008 "
         "TheAsphaltWorld Valentine VisualStudio2013Blue VisualStudio2013Dark VisualStudio2013Light VS2010 "
         "Whiteprint Xmas2008Blue").split()

TEMPLATE = """/* Skin "{name}": a Qt style sheet. Colours: window {win}, text {text}, fields {base},
   buttons {btn}, highlight {hl}, links {link}, focus {focus}, tick {tick}. */
QWidget {{ background-color: {win}; color: {text}; }}
QLabel, QCheckBox, QRadioButton {{ background: transparent; color: {text}; }}
QCheckBox::indicator, QRadioButton::indicator {{ width: 12px; height: 12px; border: 1px solid {text};
    margin: 1px; background-color: {base}; }}
QRadioButton::indicator {{ border-radius: 7px; }}
QCheckBox::indicator:checked, QRadioButton::indicator:checked {{ background-color: {mark}; }}
QCheckBox::indicator:checked {{ image: url({tickfile}); }}
QCheckBox::indicator:focus, QRadioButton::indicator:focus {{ border: 2px solid {focus}; margin: 0px; }}
QCheckBox, QRadioButton {{ border: 1px solid transparent; border-radius: 2px; padding: 1px 2px; }}
QCheckBox:focus, QRadioButton:focus {{ border-color: {focus}; }}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {{ border-color: {border}; }}
QFrame#topBar {{ background-color: {head}; }}
QFrame#topBar QLabel {{ color: {headtext}; }}
QFrame#leftBar {{ background-color: {btn}; border-right: 1px solid {border}; }}
QLabel[link="true"] {{ text-decoration: underline; }}
QFrame#topBar QLabel[link="true"] {{ color: {headtext}; }}
QLineEdit, QTextEdit, QPlainTextEdit, QTextBrowser, QComboBox, QFontComboBox,
QTableView, QTreeView, QListView {{
    background-color: {base}; color: {basetext}; border: 1px solid {border};
    selection-background-color: {hl}; selection-color: {hltext}; }}
QLineEdit {{ padding: 2px 4px; lineedit-password-character: 42; }}
QSpinBox, QDateEdit {{ background-color: {base}; color: {basetext}; padding: 2px 4px;
    selection-background-color: {hl}; selection-color: {hltext}; }}
QComboBox {{ padding: 2px 6px; }}
QComboBox QAbstractItemView {{ background-color: {base}; color: {basetext};
    selection-background-color: {hl}; selection-color: {hltext}; }}
QPushButton, QToolButton {{ background-color: {btn}; color: {btntext}; border: 1px solid {border};
    border-radius: 3px; padding: 4px 12px; }}
QPushButton:hover, QToolButton:hover {{ border-color: {hl}; }}
QPushButton:pressed, QToolButton:pressed, QToolButton:checked {{ background-color: {hl}; color: {hltext}; }}
QPushButton:focus {{ border: 2px solid {hl}; padding: 3px 11px; }}
QFrame#topBar QToolButton {{ background-color: {head}; color: {headtext}; border: 1px solid {headtext}; }}
QFrame#topBar QToolButton:hover {{ background-color: {hl}; color: {hltext}; }}
QToolButton[tile="true"] {{ background-color: {tile}; color: {tiletext}; border: 1px solid {border};
    border-radius: 6px; font-size: 15px; padding: 8px; }}
QToolButton[tile="true"]:hover {{ border: 2px solid {hl}; padding: 7px; }}
QToolButton[menu="true"] {{ font-size: 15px; padding: 10px 6px; }}
QHeaderView::section {{ background-color: {btn}; color: {btntext}; border: 1px solid {border}; padding: 3px; }}
QTabWidget::pane {{ border: 1px solid {border}; }}
QTabBar::tab {{ background-color: {btn}; color: {btntext}; border: 1px solid {border}; padding: 5px 14px; }}
QTabBar::tab:selected {{ background-color: {base}; color: {basetext}; }}
QGroupBox {{ border: 1px solid {border}; border-radius: 4px; margin-top: 12px; padding-top: 6px; }}
QGroupBox::title {{ subcontrol-origin: margin; left: 10px; padding: 0 4px; color: {text}; }}
QStatusBar {{ background-color: {btn}; color: {btntext}; border-top: 1px solid {border}; }}
QStatusBar QLabel {{ color: {btntext}; padding: 0 8px; }}
QMenu, QToolTip {{ background-color: {base}; color: {basetext}; border: 1px solid {border}; }}
QMenu::item:selected {{ background-color: {hl}; color: {hltext}; }}
/* Keyboard focus: a frame in the focus colour, which stands out from buttons, tiles,
   fields and the window alike; on the top bar and on a checked button the colours turn.
   The thicker frame takes its pixel from the padding, so a focused button, tile, tab or
   check box keeps its size and its caption is never cut. */
QPushButton:focus, QToolButton:focus, QToolButton[tile="true"]:focus {{ border: 2px solid {focus}; }}
QPushButton:focus, QToolButton:focus {{ padding: 3px 11px; }}
QToolButton[tile="true"]:focus {{ padding: 7px; }}
QToolButton[menu="true"]:focus {{ padding: 9px 5px; }}
QToolButton:checked:focus {{ border: 2px solid {checkedfocus}; }}
QFrame#topBar QToolButton:focus {{ background-color: {headtext}; color: {head}; border: 2px solid {head}; }}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QTextBrowser:focus, QComboBox:focus,
QFontComboBox:focus, QSpinBox:focus, QDateEdit:focus, QTableView:focus, QTreeView:focus,
QListView:focus {{ border: 2px solid {focus}; }}
QTableView::item:focus, QTreeView::item:focus, QListView::item:focus {{ border: 2px solid {focus}; }}
QTableView::item:selected:focus, QTreeView::item:selected:focus, QListView::item:selected:focus {{
    border: 2px solid {hltext}; }}
QTabBar::tab:focus {{ border: 2px solid {focus}; padding: 4px 13px; }}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled,
QDateEdit:disabled {{ background-color: {win}; color: {dimtext}; }}
QPushButton:disabled, QToolButton:disabled {{ color: {dimbtntext}; }}
QMenu::item:disabled {{ color: {dimtext}; }}
"""

def png(path, size, colour, coverage):
    """An RGBA PNG of the given colour whose alpha is coverage(x, y) (0..1)."""
    r, g, b = (int(colour[i:i+2], 16) for i in (1, 3, 5))
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", r, g, b, round(255 * coverage(x, y)))
                                      for x in range(size)) for y in range(size))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def tick_coverage(size):
    """A tick drawn as two strokes, anti-aliased by sampling each pixel 4 x 4 times."""
    pts = [(0.2 * size, 0.52 * size), (0.42 * size, 0.74 * size), (0.8 * size, 0.28 * size)]
    half = 0.1 * size
    def dist(px, py, a, b):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5
    def cov(x, y):
        hits = 0
        for i in range(4):
            for j in range(4):
                px, py = x + (i + 0.5) / 4, y + (j + 0.5) / 4
                if min(dist(px, py, pts[0], pts[1]), dist(px, py, pts[1], pts[2])) <= half:
                    hits += 1
        return hits / 16
    return cov

def lum(c):
    r, g, b = (int(c[i:i+2], 16) / 255 for i in (1, 3, 5))
    f = lambda v: v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b)

def mix(a, b, t):
    """a moved a fraction t of the way towards b"""
    return "#" + "".join(f"{round(int(a[i:i+2], 16) * (1 - t) + int(b[i:i+2], 16) * t):02x}" for i in (1, 3, 5))

def contrast(a, b):
    x, y = sorted((lum(a), lum(b)), reverse=True)
    return (x + 0.05) / (y + 0.05)

def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runtime", "skinfiles")
    os.makedirs(out, exist_ok=True)
    assert sorted(P) == sorted(ORDER) and len(ORDER) == 50
    bad = []
    for name in ORDER:
        win, text, base, basetext, btn, btntext, hl, hltext, head, headtext, tile, tiletext, border = P[name]
        for fg, bg in ((text, win), (basetext, base), (btntext, btn), (hltext, hl), (headtext, head),
                       (tiletext, tile)):
            if contrast(fg, bg) < 4.5:
                bad.append(f"{name}: {fg} on {bg} = {contrast(fg, bg):.2f}")
        # A ticked box is filled; the fill must stand out from an empty one.
        mark = hl if contrast(hl, base) >= 3 else text
        # Links sit on fields (the help page) and on the window (labels): readable on both.
        link = next(c for c in (hl, tiletext, basetext) if contrast(c, base) >= 4.5 and contrast(c, win) >= 4.5)
        # What cannot be used now is drawn faint (still legible, plainly not at hand).
        dimtext = mix(basetext, base, 0.5)
        dimbtntext = mix(btntext, btn, 0.5)
        # The focus frame is drawn on buttons, tiles, fields and the window.
        focus = next((c for c in (hl, tiletext, text, basetext, btntext)
                      if all(contrast(c, bg) >= 4.5 for bg in (btn, tile, base, win))), None)
        if focus is None:
            bad.append(f"{name}: no focus colour stands out from {btn}, {tile}, {base} and {win}")
            focus = text
        # A checked (highlighted) button's frame must differ from its fill as well as stand
        # out from what is around it.
        checkedfocus = next((c for c in (focus, text, basetext, btntext, tiletext, hltext, "#000000", "#ffffff")
                             if contrast(c, hl) >= 2 and contrast(c, btn) >= 4.5 and contrast(c, win) >= 4.5),
                            hltext)
        # The tick stands on the filled box of a checked one: white or black, whichever
        # stands out more (one of them always reaches 4.5:1).
        tick = max(("#ffffff", "#000000"), key=lambda c: contrast(c, mark))
        for fg, bg in ((hltext, hl), (tick, mark), (head, headtext)):
            if contrast(fg, bg) < 4.5:
                bad.append(f"{name}: {fg} on {bg} = {contrast(fg, bg):.2f}")
        tickfile = "tick-" + tick[1:] + ".png"
        png(os.path.join(out, tickfile), 12, tick, tick_coverage(12))
        sheet = TEMPLATE.format(dimtext=dimtext, dimbtntext=dimbtntext, mark=mark, link=link, focus=focus, checkedfocus=checkedfocus, tick=tick, tickfile=tickfile,
                                name=name, win=win, text=text, base=base, basetext=basetext, btn=btn,
                                btntext=btntext, hl=hl, hltext=hltext, head=head, headtext=headtext,
                                tile=tile, tiletext=tiletext, border=border)
        with open(os.path.join(out, name + ".skinres"), "w", encoding="utf-8") as f:
            f.write(sheet)
    if bad:
        sys.exit("hard to read:\n" + "\n".join(bad))

main()
