"""Draws the bundled recording's timeline and reads the SVG back as XML.

Usage: check_timeline.py MONITOR RECORDING OUTPUT.svg

The recording's scenario implies the lanes (every key and button that went down) and the marks:
repeat starts for the two shift holds and the held space, one double-click on the left button,
and one press of the right button that came too late for one.
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def main():
    monitor, recording, output = sys.argv[1:4]
    subprocess.run([monitor, "--replay", recording, "--timeline", output], check=True,
                   stdout=subprocess.DEVNULL)
    root = ElementTree.parse(output).getroot()  # raises on anything that is not XML
    assert root.tag == SVG + "svg", root.tag

    lanes = {lane.get("data-name"): lane for lane in root.iter(SVG + "g")
             if lane.get("class") == "lane"}
    expected_lanes = ["COMMA 0x33", "E 0x12", "H 0x23", "I 0x17", "LSHIFT 0x2A", "R 0x13",
                      "SPACE 0x39", "T 0x14", "mouse LEFT", "mouse RIGHT"]
    assert sorted(lanes) == expected_lanes, sorted(lanes)

    def marks(lane, kind):
        return [element for element in lanes[lane].iter() if element.get("class") == kind]

    failures = []
    expectations = [
        ("LSHIFT 0x2A", "down", 2), ("LSHIFT 0x2A", "repeat-start", 2),
        ("SPACE 0x39", "down", 1), ("SPACE 0x39", "repeat-start", 1),
        ("E 0x12", "down", 2), ("H 0x23", "down", 2), ("H 0x23", "repeat-start", 0),
        ("mouse LEFT", "down", 2), ("mouse LEFT", "double-click", 1),
        ("mouse LEFT", "late-press", 0),
        ("mouse RIGHT", "down", 2), ("mouse RIGHT", "double-click", 0),
        ("mouse RIGHT", "late-press", 1),
    ]
    for lane, kind, count in expectations:
        found = len(marks(lane, kind))
        if found != count:
            failures.append(f"{lane}: {found} {kind} marks, expected {count}")

    # The space's repeat starts past 1.0 s of hold: at 4.5 s, its bar starting at 3.5 s.
    space_bar = marks("SPACE 0x39", "down")[0]
    repeat = marks("SPACE 0x39", "repeat-start")[0]
    bar_start = float(space_bar.get("x"))
    repeat_x = float(repeat.get("d").split()[1])
    width = float(space_bar.get("width"))
    if not bar_start + 0.6 * width < repeat_x < bar_start + 0.75 * width:
        failures.append(f"the space's repeat starts at x {repeat_x}, its bar spans "
                        f"{bar_start} to {bar_start + width}")

    ticks = [text.text for text in root.iter(SVG + "text") if text.get("class") == "tick"]
    if "0 s" not in ticks or "7 s" not in ticks:
        failures.append(f"the time axis runs {ticks}")

    if failures:
        sys.exit("\n".join(failures))
    print(f"{output}: {len(lanes)} lanes and their marks as expected")


if __name__ == "__main__":
    main()
