#!/usr/bin/env python3
"""Writes a tree of generated C++ headers for the scanner benchmarks.

usage: gen_headers.py DIR [--mb 100] [--variant N] [--seed S]

Files are spread over subdirectories of 100 files each. Every class has
methods with arguments and defaults, members, comments, inline bodies, an
enumeration-free body and a few preprocessor lines. --variant adds N extra
members to every class, so that each record changes length while every
class keeps its name.
"""
import argparse
import os
import random

TYPES = ["int", "float", "double", "char", "bool", "long", "short", "BString", "BRect",
         "BPoint", "BMessage", "BView", "BList", "status_t", "uint32", "int32", "size_t"]


def write_class(out, rnd, name, base, variant):
    out.append("// %s: a generated class with a few of everything.\n" % name)
    out.append("class %s : public %s {\n" % (name, base))
    out.append("public:\n")
    out.append("  %s();\n  %s(const %s& other);\n  virtual ~%s();\n" % (name, name, name, name))
    for m in range(rnd.randint(6, 14)):
        t = rnd.choice(TYPES)
        args = []
        for a in range(rnd.randint(0, 4)):
            at = rnd.choice(TYPES)
            arg = "%s%s%s arg%d" % ("const " if rnd.random() < 0.3 else "", at,
                                    "*" if rnd.random() < 0.2 else "", a)
            if rnd.random() < 0.2:
                arg += " = %d" % rnd.randint(0, 99)
            args.append(arg)
        line = "  %s%s %sMethod%d(%s)%s" % ("virtual " if rnd.random() < 0.3 else "", t,
                                          "*" if rnd.random() < 0.2 else "", m, ", ".join(args),
                                          " const" if rnd.random() < 0.3 else "")
        if rnd.random() < 0.25:
            line += " { return %s(%d); }\n" % (t, m)
        else:
            line += ";\n"
        out.append(line)
    out.append("#if defined(EXTRA_%s)\n  void Extra();\n#endif\n" % name)
    out.append("protected:\n")
    for v in range(rnd.randint(3, 8) + variant):
        out.append("  %s f%s%d;%s\n" % (rnd.choice(TYPES), "p" if rnd.random() < 0.2 else "", v,
                                       "  /* a member */" if rnd.random() < 0.3 else ""))
    out.append("private:\n  int fCount, *fItems, fTable[16];\n  static const int kMax = 64;\n")
    out.append("};\n\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--mb", type=float, default=100.0)
    parser.add_argument("--variant", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    limit = int(args.mb * 1024 * 1024)
    total = 0
    index = 0
    while total < limit:
        rnd = random.Random(args.seed * 1000003 + index)
        sub = os.path.join(args.dir, "d%03d" % (index // 100))
        os.makedirs(sub, exist_ok=True)
        out = ["// Generated header %d.\n#ifndef H_%d\n#define H_%d\n\n#include <stdio.h>\n\n"
               % (index, index, index)]
        out.append("typedef int Handle%d;\nstruct Plain%d { int a; };\n\n" % (index, index))
        for c in range(rnd.randint(8, 16)):
            write_class(out, rnd, "C%d_%d" % (index, c), "Base%d" % (c % 7), args.variant)
        out.append("#endif\n")
        data = "".join(out)
        with open(os.path.join(sub, "h%05d.h" % index), "w") as f:
            f.write(data)
        total += len(data)
        index += 1
    print("%d files, %d bytes" % (index, total))


if __name__ == "__main__":
    main()
