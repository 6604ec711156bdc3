#!/usr/bin/python3
"""How often the scope tracker names the function and class that really
enclose a position, for the strict and the extended rules.

    /usr/bin/python3 bench/scope_accuracy.py [BUILD_DIR] [SOURCE...]

BUILD_DIR holds bench/zu_scope_probe (default build-bench, configured with
-DZU_BUILD_BENCH=ON). The sources default to the googletest and googlemock
sources that Debian's googletest package installs under /usr/src/googletest.
The true answer comes from libclang (Debian's python3-clang-14, installed
with `scripts/deps.sh python3-clang-14`, run with Debian's own
/usr/bin/python3): the innermost named function definition
whose body holds the position, and the class it is a member of. The
positions are the first non-blank byte of every line inside a function body.
"""
import glob
import os
import subprocess
import sys

try:
    import clang.cindex as ci
except ImportError:
    sys.exit("scope_accuracy: needs libclang for Python: scripts/deps.sh python3-clang-14 "
             "(and run with /usr/bin/python3)")

LIBCLANG = "/usr/lib/llvm-14/lib/libclang.so.1"
ROOT = "/usr/src/googletest"
FUNCTION_KINDS = {
    ci.CursorKind.FUNCTION_DECL, ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR,
    ci.CursorKind.DESTRUCTOR, ci.CursorKind.CONVERSION_FUNCTION, ci.CursorKind.FUNCTION_TEMPLATE,
}
CLASS_KINDS = {
    ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL,
    ci.CursorKind.CLASS_TEMPLATE, ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION,
}
ARGS = ["-x", "c++", "-std=c++17",
        "-I" + ROOT + "/googletest", "-I" + ROOT + "/googletest/include",
        "-I" + ROOT + "/googlemock", "-I" + ROOT + "/googlemock/include",
        "-I/usr/include/llvm-14", "-I/usr/include/bullet",
        "-isystem", "/usr/lib/llvm-14/lib/clang/14.0.6/include",
        "-isystem", "/usr/include/c++/12", "-isystem", "/usr/include/x86_64-linux-gnu/c++/12"]


def bodies(path):
    """(body begin, body end, name, class) of every function defined in path."""
    index = ci.Index.create()
    unit = index.parse(path, args=ARGS)
    found = []
    stack = [unit.cursor]
    while stack:
        cursor = stack.pop()
        for child in cursor.get_children():
            location = child.location
            if location.file is not None and location.file.name != path:
                continue
            stack.append(child)
            if child.kind in FUNCTION_KINDS and child.is_definition():
                body = [c for c in child.get_children() if c.kind == ci.CursorKind.COMPOUND_STMT]
                if not body or body[0].extent.start.file is None or body[0].extent.start.file.name != path:
                    continue
                parent = child.semantic_parent
                cls = parent.spelling if parent is not None and parent.kind in CLASS_KINDS else ""
                found.append((body[0].extent.start.offset, body[0].extent.end.offset, child.spelling, cls))
    return found


def truth_at(found, position):
    best = None
    for begin, end, name, cls in found:
        if begin < position < end and (best is None or begin > best[0]):
            best = (begin, end, name, cls)
    return best


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    probe = os.path.join(build, "bench", "zu_scope_probe")
    if not os.access(probe, os.X_OK):
        sys.exit("scope_accuracy: no %s; build with -DZU_BUILD_BENCH=ON" % probe)
    sources = sys.argv[2:] or sorted(
        p for p in glob.glob(ROOT + "/googletest/src/*.cc") + glob.glob(ROOT + "/googlemock/src/*.cc")
        if not p.endswith("-all.cc"))
    totals = {"positions": 0, "strict": [0, 0, 0], "extended": [0, 0, 0], "seconds": [0.0, 0.0]}
    for path in sources:
        found = bodies(path)
        data = open(path, "rb").read()
        positions = []
        for begin, end, _, _ in found:
            at = data.find(b"\n", begin)
            while 0 <= at < end:
                p = at + 1
                while p < end and data[p:p + 1] in (b" ", b"\t"):
                    p += 1
                if p < end and data[p:p + 1] != b"\n":
                    positions.append(p)
                at = data.find(b"\n", at + 1)
        positions = sorted(set(positions))
        out = subprocess.run([probe, path], input="\n".join(map(str, positions)), capture_output=True,
                             text=True, check=True).stdout.splitlines()
        right = {"strict": [0, 0, 0], "extended": [0, 0, 0]}
        for line in out:
            fields = line.split("\t")
            if fields[0] == "#seconds":
                totals["seconds"][0] += float(fields[1])
                totals["seconds"][1] += float(fields[2])
                continue
            truth = truth_at(found, int(fields[0]))
            if truth is None:
                continue
            for mode, fn, cls in (("strict", fields[1], fields[2]), ("extended", fields[3], fields[4])):
                right[mode][0] += fn == truth[2]
                right[mode][1] += cls == truth[3]
                right[mode][2] += fn == truth[2] and cls == truth[3]
        totals["positions"] += len(positions)
        for mode in ("strict", "extended"):
            for i in range(3):
                totals[mode][i] += right[mode][i]
        print("%-60s %6d positions  strict %5.1f%%  extended %5.1f%%" % (
            os.path.relpath(path, ROOT), len(positions),
            100.0 * right["strict"][2] / max(1, len(positions)),
            100.0 * right["extended"][2] / max(1, len(positions))))
    n = max(1, totals["positions"])
    print("\n%d positions in %d files" % (totals["positions"], len(sources)))
    for mode in ("strict", "extended"):
        fn, cls, both = totals[mode]
        print("%-9s function %5.1f%%  class %5.1f%%  both %5.1f%%" % (
            mode, 100.0 * fn / n, 100.0 * cls / n, 100.0 * both / n))
    strict, extended = totals["seconds"]
    print("parse time: strict %.3f s, extended %.3f s, extended/strict %.2f" % (
        strict, extended, extended / strict if strict else 0.0))


if __name__ == "__main__":
    ci.Config.set_library_file(LIBCLANG)
    main()
