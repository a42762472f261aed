"""Compiles every C and C++ block of the documentation that is not marked as a fragment.

    check_snippets.py --cc CC --cxx CXX --include DIR (FILE.md | DIR)...

A folder stands for every .md file in it, found when the check runs.

A block is a fence whose info string starts with c or cpp; "```c fragment" or "```cpp fragment"
marks one that is not meant to compile (docs/contributing.md). Each other block is compiled on
its own, as a file, against the public headers with strict warnings; a block that includes SDL2,
GLFW, Wayland or Xlib headers gets those packages' flags from pkg-config. A block whose packages
are not installed is skipped, and fails instead under FRAMEINPUT_REQUIRE_COMPONENTS=1.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(.*)$")
LANGUAGES = {
    "c": ("cc", ".c", ["-std=c99"]),
    "cpp": ("cxx", ".cpp", ["-std=c++17"]),
}
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
# The pkg-config package that an included header comes from.
PACKAGES = [
    (re.compile(r"#\s*include\s*<SDL"), "sdl2"),
    (re.compile(r"#\s*include\s*<GLFW/"), "glfw3"),
    (re.compile(r"#\s*include\s*<wayland-"), "wayland-client"),
    # glfw3native.h includes Xlib.h and wayland-client.h for the window systems it exposes.
    (re.compile(r"#\s*define\s+GLFW_EXPOSE_NATIVE_X11"), "x11"),
    (re.compile(r"#\s*define\s+GLFW_EXPOSE_NATIVE_WAYLAND"), "wayland-client"),
]


def Blocks(path):
    """Yields (line, language, marked, code) for each fenced block of a C language."""
    with open(path, encoding="utf-8") as markdown:
        lines = markdown.read().split("\n")
    index = 0
    while index < len(lines):
        opening = FENCE.match(lines[index])
        index += 1
        if not opening:
            continue
        start = index
        while index < len(lines) and not lines[index].startswith("```"):
            index += 1
        language, rest = opening.group(1), opening.group(2).split()
        if language in LANGUAGES:
            yield start, language, "fragment" in rest, "\n".join(lines[start:index]) + "\n"
        index += 1


def PackageFlags(code):
    """The compiler flags for the packages the block includes, or None when one is missing."""
    packages = sorted({name for pattern, name in PACKAGES if pattern.search(code)})
    if not packages:
        return [], []
    try:
        found = subprocess.run(["pkg-config", "--cflags"] + packages, capture_output=True,
                               text=True)
    except FileNotFoundError:
        return None, packages
    if found.returncode != 0:
        return None, packages
    return found.stdout.split(), packages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cc", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("paths", nargs="+")
    arguments = parser.parse_args()
    files = []
    for path in arguments.paths:
        files += sorted(glob.glob(os.path.join(path, "*.md"))) if os.path.isdir(path) else [path]
    compilers = {"cc": arguments.cc, "cxx": arguments.cxx}
    required = os.environ.get("FRAMEINPUT_REQUIRE_COMPONENTS") == "1"

    failures, compiled, fragments, skipped = [], 0, 0, []
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            for line, language, marked, code in Blocks(path):
                where = "%s:%d" % (os.path.relpath(path), line)
                if marked:
                    fragments += 1
                    continue
                flags, packages = PackageFlags(code)
                if flags is None:
                    skipped.append("%s (needs %s)" % (where, " ".join(packages)))
                    continue
                compiler, suffix, standard = LANGUAGES[language]
                source = os.path.join(work, "block" + suffix)
                with open(source, "w", encoding="utf-8") as out:
                    out.write(code)
                command = ([compilers[compiler]] + standard + WARNINGS +
                           ["-I" + arguments.include] + flags + ["-fsyntax-only", source])
                result = subprocess.run(command, capture_output=True, text=True)
                compiled += 1
                if result.returncode != 0:
                    failures.append("%s: the ```%s block does not compile (mark it ```%s fragment "
                                    "if it is not meant to):\n%s" %
                                    (where, language, language, result.stderr))

    for block in skipped:
        print("skipped %s: not installed" % block)
    for failure in failures:
        print(failure)
    print("%d blocks compiled, %d of them failed; %d fragments, %d skipped" %
          (compiled, len(failures), fragments, len(skipped)))
    if failures or (required and skipped):
        return 1
    if compiled == 0:
        print("no block compiled: the documentation was not found")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
