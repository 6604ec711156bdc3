#!/usr/bin/python3
"""How many classes the header scanner records member for member as their
headers spell them out, against libclang.

    /usr/bin/python3 bench/member_accuracy.py [--zu ZU] [--strict] [--kinds class,struct]
                                              [--jobs N] [--show N] [TREE...]

TREE is one of the names below (default: fltk wx bullet tinyxml; also
gtest, gmock, benchmark, nlohmann, llvm for ADT and Support, llvmir for IR
and Support, qt for QtCore, QtGui and QtWidgets of Qt 5 (qtbase5-dev), poco
(libpoco-dev)). Each tree
is scanned into a new library with `zu scan` (extended rules, or the plain
ones with --strict) and the records are read back from the library file
(docs/file-format.md). The truth comes from libclang (Debian's
python3-clang-14, run with /usr/bin/python3): every header of the tree is
parsed on its own, and every class definition in it at file or namespace
scope, declared with one of the given keywords (default: class), is compared
with the record of its name whose header is that file.

Only what the header spells out counts: methods (also constructors,
destructors, operators and member templates) and data members (also static
ones) whose location lies in the class's text and whose name is written
there, not produced by a macro. Friend functions, nested types and
implicit members do not count.

Reported per tree:
  classes   the share of classes whose record holds exactly the spelled-out
            methods and members, by name and in order (nothing lost,
            nothing invented)
  exact     the same, with every method's signature right as well
  signature the share of matched methods (paired by name and order) whose
            return type, argument count, argument names, argument types and
            default values agree
  missing   classes without a record
  qualified the share of classes whose record holds their qualified name
            (inline namespaces left out, as lookups see through them); a
            namespace that a macro opens is not seen, and its classes are
            then matched by the tail of their names
  lines     the share of matched methods, members and classes whose line
            agrees, when the library holds lines (read from the class
            extension)
  qualifiers the share of matched methods and members whose qualifiers
            agree: for a method const, static, pure, `= delete`,
            `= default`, override, final, noexcept, the reference kind of
            its return and of each argument; for a member static, its
            reference kind and its bit width (libclang's reading, and for
            what stands behind the parameter list the header's text)

Types are compared as the scanner stores them: the type name without cv
words, references and pointers (`const std::string&` is `std::string`),
its pointer level and its const flag; built-in type words are compared in
one spelling (`unsigned` is `unsigned int`). A type agrees when it matches
the words written in the header (decoration macros and attributes left out)
or libclang's spelling of it. Defaults and types are compared without
white space.
"""
import argparse
import difflib
import glob
import multiprocessing
import os
import re
import struct
import subprocess
import sys
import tempfile

try:
    import clang.cindex as ci
except ImportError:
    sys.exit("member_accuracy: needs libclang for Python: scripts/deps.sh python3-clang-14 "
             "(and run with /usr/bin/python3)")

LIBCLANG = "/usr/lib/llvm-14/lib/libclang.so.1"
SYSTEM = ["-isystem", "/usr/lib/llvm-14/lib/clang/14.0.6/include",
          "-isystem", "/usr/include/c++/12", "-isystem", "/usr/include/x86_64-linux-gnu/c++/12"]
WXCONF = "/usr/lib/x86_64-linux-gnu/wx/include/gtk3-unicode-3.2"
QT = "/usr/include/x86_64-linux-gnu/qt5"
TREES = {
    "fltk": (["/usr/include/FL"], ["-I/usr/include"]),
    "wx": (["/usr/include/wx-3.2"], ["-I" + WXCONF, "-I/usr/include/wx-3.2", "-D__WXGTK__",
                                     "-DWXUSINGDLL", "-D_FILE_OFFSET_BITS=64"]),
    "bullet": (["/usr/include/bullet"], ["-I/usr/include/bullet"]),
    "tinyxml": (["/usr/include/tinyxml.h"], []),
    "gtest": (["/usr/include/gtest"], ["-I/usr/include"]),
    "llvm": (["/usr/lib/llvm-14/include/llvm/ADT", "/usr/lib/llvm-14/include/llvm/Support"],
             ["-I/usr/lib/llvm-14/include"]),
    "gmock": (["/usr/include/gmock"], ["-I/usr/include"]),
    "benchmark": (["/usr/include/benchmark"], ["-I/usr/include"]),
    "nlohmann": (["/usr/include/nlohmann"], ["-I/usr/include"]),
    "llvmir": (["/usr/lib/llvm-14/include/llvm/IR", "/usr/lib/llvm-14/include/llvm/Support"],
               ["-I/usr/lib/llvm-14/include"]),
    "qt": ([QT + "/QtCore", QT + "/QtGui", QT + "/QtWidgets"],
           ["-I" + QT, "-I" + QT + "/QtCore", "-I" + QT + "/QtGui", "-I" + QT + "/QtWidgets", "-fPIC"]),
    "poco": (["/usr/include/Poco"], ["-I/usr/include"]),
}
HEADER_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".H")

CLASS_KINDS = {ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL,
               ci.CursorKind.CLASS_TEMPLATE, ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
SCOPE_KINDS = {ci.CursorKind.NAMESPACE, ci.CursorKind.LINKAGE_SPEC, ci.CursorKind.UNEXPOSED_DECL}
METHOD_KINDS = {ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR, ci.CursorKind.DESTRUCTOR,
                ci.CursorKind.CONVERSION_FUNCTION, ci.CursorKind.FUNCTION_TEMPLATE}
MEMBER_KINDS = {ci.CursorKind.FIELD_DECL, ci.CursorKind.VAR_DECL}
BUILTIN = {"void", "bool", "char", "wchar_t", "char8_t", "char16_t", "char32_t", "short", "int",
           "long", "signed", "unsigned", "float", "double"}
DROPPED = {"const", "volatile", "struct", "class", "union", "enum", "typename", "virtual", "static",
           "inline", "explicit", "constexpr", "friend", "mutable", "extern", "register",
           "__inline", "__forceinline", "consteval"}


def headers(roots):
    found = []
    for root in roots:
        if os.path.isfile(root):
            found.append(root)
            continue
        for folder, _, files in os.walk(root):
            found += [os.path.join(folder, f) for f in files if f.endswith(HEADER_ENDINGS)]
    return sorted(found)


# ---- the library file -------------------------------------------------------

def cid(name):
    """The identifier of a chunk, as its four bytes read in the file."""
    return struct.unpack(">I", name.encode())[0]


def chunks(data, pos, end):
    while pos + 8 <= end:
        ident, length = struct.unpack_from("<II", data, pos)
        if length < 8 or pos + length > end:
            return
        yield ident, pos + 8, pos + length
        pos += length


def cstr(data, at):
    stop = data.index(b"\0", at)
    return data[at:stop].decode("utf-8", "replace")


def read_library(path):
    """{(class name, header path): record} of every record of the file."""
    data = open(path, "rb").read()
    parts = {ident: (begin, stop) for ident, begin, stop in chunks(data, 8, len(data))}
    names_at = parts[cid("CLNM")][0]
    list_begin, list_end = parts[cid("LCLA")]
    name = lambda off: cstr(data, names_at + off)
    records = {}
    for ident, begin, stop in chunks(data, list_begin, list_end):
        sub = {i: (b, s) for i, b, s in chunks(data, begin, stop)}
        strs = sub[cid("STRS")][0]
        string = lambda off: None if off == 0xFFFFFFFF else cstr(data, strs + off)
        info = sub[cid("INFO")][0]
        cls_name = name(struct.unpack_from("<I", data, info)[0])
        real = struct.unpack_from("<I", data, info + 4)[0]
        qualified = name(real).replace(" ", "") if real != 0xFFFFFFFF else cls_name
        nf, nr = data[info + 10], data[info + 11]
        header = string(struct.unpack_from("<I", data, info + 12 + 4 * (nf + nr))[0])
        ext = read_extension(data, sub.get(cid("ZuXC")))
        methods = []
        mb, ms = sub[cid("METS")]
        for _, b, _s in chunks(data, mb, ms):
            mname, rtype = struct.unpack_from("<II", data, b)
            ptr, flags, na, zone = data[b + 8], data[b + 9], data[b + 10], data[b + 11]
            args = []
            for k in range(na):
                a = b + 12 + 16 * k
                t, n, d = struct.unpack_from("<III", data, a)
                args.append({"type": name(t), "name": string(n), "default": string(d),
                             "ptr": data[a + 12], "const": bool(data[a + 13] & 1)})
            entry = ext["methods"][len(methods)] if len(methods) < len(ext["methods"]) else None
            methods.append({"name": string(mname), "type": name(rtype), "ptr": ptr,
                            "const": bool(flags & 1), "args": args,
                            "line": entry[0] if entry else None,
                            "qualifiers": entry[1] if entry else None})
        members = []
        vb, _ = sub[cid("MVRS")]
        count = struct.unpack_from("<H", data, vb)[0]
        for k in range(count):
            r = vb + 4 + 12 * k
            t, n = struct.unpack_from("<II", data, r)
            entry = ext["members"][k] if k < len(ext["members"]) else None
            if n != 0xFFFFFFFF:
                members.append({"name": string(n), "type": name(t),
                                "line": entry[0] if entry else None,
                                "qualifiers": entry[1] if entry else None})
        header = os.path.realpath(header) if header else header
        record = {"methods": methods, "members": members, "line": ext["line"],
                  "name": name(real) if real != 0xFFFFFFFF else cls_name, "header": header}
        record["qualified"] = qualified
        records[(qualified, header)] = record
        records.setdefault(("header", header), []).append(record)
        records.setdefault(("", (strip_arguments(qualified), header)), []).append(record)
    return records


def read_extension(data, span):
    """Lines and qualifiers from a record's class extension (ZuXC), by
    position: method entries give (line, qualifier tuple), member entries
    the same; without the extension every list is empty."""
    none = {"line": None, "methods": [], "members": []}
    if span is None or span[1] - span[0] < 24:
        return none
    at, stop = span
    line, _, nm, na, nv, _ = struct.unpack_from("<IIIIII", data, at)
    pos = at + 24
    if pos + 8 * nm + na + 8 * nv > stop:
        return none
    methods, refs = [], []
    for k in range(nm):
        mline, quals, ref, nargs = struct.unpack_from("<IHBB", data, pos + 8 * k)
        methods.append([mline, quals, ref, nargs])
    arg_refs = list(data[pos + 8 * nm:pos + 8 * nm + na])
    first = 0
    for entry in methods:
        refs.append(tuple(arg_refs[first:first + entry[3]]))
        first += entry[3]
    pos += 8 * nm + na
    members = []
    for k in range(nv):
        vline, quals, ref, width = struct.unpack_from("<IHBB", data, pos + 8 * k)
        members.append((vline or None, member_qualifiers(quals, ref, width)))
    return {"line": line or None, "members": members,
            "methods": [(m[0] or None, method_qualifiers(m[1], m[2], r)) for m, r in zip(methods, refs)]}


METHOD_BITS = (("const", 0x1), ("static", 0x2), ("pure", 0x4), ("delete", 0x8), ("default", 0x10),
               ("override", 0x20), ("final", 0x40), ("noexcept", 0x80))


def method_qualifiers(quals, ref, arg_refs):
    return tuple(sorted(n for n, bit in METHOD_BITS if quals & bit)) + (("ref", ref), ("args", arg_refs))


def member_qualifiers(quals, ref, width):
    return (bool(quals & 1), ref, width if quals & 0x10 else None)


def strip_arguments(name):
    """A qualified name without template arguments: "a::B<T*>::C" is "a::B::C"."""
    out, depth = [], 0
    for c in name:
        depth += c == "<"
        if depth == 0:
            out.append(c)
        depth -= c == ">" and depth > 0
    return "".join(out).replace(" ", "")


def inline_namespace(cursor):
    """An inline namespace is left out of a qualified name, as lookups see
    through it."""
    return cursor.kind == ci.CursorKind.NAMESPACE and bool(ci.conf.lib.clang_Cursor_isInlineNamespace(cursor))


def qualified_of(cursor):
    """The qualified name, with a specialisation's arguments as libclang
    prints them; without white space."""
    parts = []
    while cursor is not None and cursor.kind != ci.CursorKind.TRANSLATION_UNIT:
        if cursor.kind in CLASS_KINDS or cursor.kind == ci.CursorKind.NAMESPACE:
            if cursor.spelling and not inline_namespace(cursor):
                special = cursor.kind == ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION or (
                    cursor.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and
                    cursor.displayname != cursor.spelling)
                parts.append(cursor.displayname if special else cursor.spelling)
        cursor = cursor.semantic_parent
    return "::".join(reversed(parts)).replace(" ", "")


def pick(records, cls):
    """The record of a class: by qualified name, or else among the records
    of its name without template arguments in its header, the one whose
    methods and members resemble it most (specialisations whose arguments
    libclang spells otherwise)."""
    found = records.get((cls["qualified"], cls["header"]))
    if found is not None:
        return found
    key = (strip_arguments(cls["qualified"]), cls["header"])
    candidates = records.get(("", key), [])
    if not candidates:
        # A namespace that a macro opens is not seen by the scanner: the
        # record's name is then a tail of the qualified name.
        written = strip_ws(cls["qualified"])
        tails = [r for r in records.get(("header", cls["header"]), [])
                 if written.endswith("::" + strip_ws(r["qualified"]))] or \
            [r for r in records.get(("header", cls["header"]), [])
             if key[0].endswith("::" + strip_arguments(r["qualified"]))]
        if tails:
            candidates = tails
        else:
            return records.get((cls["name"], cls["header"]))
    # A specialisation's arguments as both spell them, without namespace
    # qualifiers ("llvm::StringRef" is "StringRef", "unsigned int" "unsigned").
    bare = lambda q: re.sub(r"\bunsignedint\b", "unsigned",
                            re.sub(r"[A-Za-z_][A-Za-z_0-9]*::", "", strip_ws(q)))
    same = [r for r in candidates if bare(r["qualified"]) == bare(cls["qualified"])]
    candidates = same or candidates
    want = [m["name"] for m in cls["methods"] + cls["members"]]

    def likeness(record):
        have = [m["name"] for m in record["methods"] + record["members"]]
        return difflib.SequenceMatcher(a=want, b=have, autojunk=False).ratio()
    return max(candidates, key=likeness)


def add_lines(zu, library, records):
    """Lines from `zu show --json`, where the library holds them."""
    import json
    for key, record in records.items():
        if key[0] == "":
            continue
        cls, header = record["name"], record["header"]
        out = subprocess.run([zu, "show", library, cls, "--json"], capture_output=True, text=True)
        if out.returncode != 0:
            continue
        try:
            shown = json.loads(out.stdout)
        except ValueError:
            continue
        if os.path.realpath(shown.get("header") or "") != header:
            continue
        record["line"] = shown.get("line")
        for key in ("methods", "members"):
            listed = shown.get(key) or []
            named = [m for m in listed if m.get("name")]
            for mine, theirs in zip(record[key], named):
                if mine["name"] == theirs.get("name"):
                    mine["line"] = theirs.get("line")


# ---- the truth --------------------------------------------------------------

def normal_builtin(words):
    if not words or any(w not in BUILTIN for w in words):
        return words
    words = [w for w in words if w != "signed" or words == ["signed", "char"]]
    if any(w in ("long", "short") for w in words):
        words = [w for w in words if w != "int"]
    if words == ["unsigned"] or not words:
        words = words + ["int"]
    return words


def type_key(spelling):
    """(plain type, pointer level, const) of a written or spelled type."""
    text = re.sub(r"\[\[.*?\]\]", " ", spelling)
    tokens = re.findall(r"[A-Za-z_][A-Za-z_0-9]*|::|\S", text)
    const = False
    ptr = 0
    depth = 0
    kept = []
    for t in tokens:
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        if depth == 0:
            const = const or t == "const"
            ptr += t in ("*", "[")
        if depth == 0 and (t in DROPPED or t in ("*", "&", "&&", "[", "]", ".")):
            continue  # (a parameter pack's "..." too)
        if depth == 0 and kept and kept[-1] not in ("::", "<") and re.match(r"\d", t):
            continue  # an array bound
        kept.append(t)
    words = normal_builtin(kept)
    return ("".join(w if i == 0 or not (w[0].isalnum() and words[i - 1][-1:].isalnum()) else " " + w
                    for i, w in enumerate(words)), ptr, const)


def record_type_key(entry):
    return (" ".join(normal_builtin(entry["type"].split())).replace(" ::", "::").replace(":: ", "::")
            if entry["type"] else "", entry["ptr"], entry["const"])


def strip_ws(text):
    return re.sub(r"\s+", "", text or "")


class Source:
    def __init__(self, path, unit):
        self.path = path
        self.data = open(path, "rb").read()
        self.macros = set()
        for cursor in unit.cursor.get_children():
            if cursor.kind == ci.CursorKind.MACRO_INSTANTIATION and cursor.location.file is not None \
                    and cursor.location.file.name == path:
                self.macros.add(cursor.location.offset)

    def spells(self, offset, name):
        word = re.match(rb"~?\s*[A-Za-z_][A-Za-z_0-9]*", self.data[offset:offset + 200])
        if word is None:
            return False
        written = re.sub(rb"\s", b"", word.group(0)).decode("latin-1")
        plain = re.sub(r"<.*", "", name)
        return written == plain or (name.startswith("operator") and written == "operator")

    def written_operator(self, offset):
        """A conversion's name as written (libclang spells the template
        parameters of its type by their positions)."""
        text = self.data[offset:offset + 400].decode("latin-1")
        if not text.startswith("operator"):
            return None
        depth = 0
        for k in range(len("operator"), len(text)):
            c = text[k]
            if c == "(" and depth == 0:
                return "operator " + re.sub(r"\s+", " ", text[len("operator"):k]).strip()
            depth += c in "<("
            depth -= c in ">)"
        return None

    def written_type(self, tokens):
        """The words of a type as written, without macro words and their calls
        (unless a macro word is all there is: a macro that names a type)."""
        text = self.written_words(tokens, True)
        if not type_key(text)[0]:
            text = self.written_words(tokens, False)
        return text

    def written_words(self, tokens, drop_macros):
        kept = []
        skip = 0
        for k, tok in enumerate(tokens):
            s = tok.spelling
            if skip:
                skip += s == "("
                skip -= s == ")"
                continue
            is_macro = drop_macros and tok.kind == ci.TokenKind.IDENTIFIER and \
                tok.extent.start.offset in self.macros
            if is_macro or s in ("__attribute__", "alignas", "__declspec"):
                if k + 1 < len(tokens) and tokens[k + 1].spelling == "(":
                    skip = -1  # the next token opens the call
                continue
            if skip < 0:
                skip = 0
            kept.append(s)
        text = " ".join(kept)
        text = re.sub(r"\btemplate\s*<.*?>\s*(?=[A-Za-z_])", "", text) if text.startswith("template") else text
        return text


def in_file(cursor, path):
    return cursor.location.file is not None and cursor.location.file.name == path


def method_truth(src, cursor, cls_name):
    name = cursor.spelling
    if cursor.kind in (ci.CursorKind.CONSTRUCTOR, ci.CursorKind.DESTRUCTOR):
        name = re.sub(r"<.*", "", name)
    name = re.sub(r"\s+", "", name) if name.startswith("operator") else name
    if name.startswith("operator") and re.match(r"operator[A-Za-z_]", name):
        name = "operator " + name[len("operator"):]  # a conversion or new/delete
        name = re.sub(r"\s+", " ", cursor.spelling)
    if cursor.kind == ci.CursorKind.FUNCTION_TEMPLATE and re.sub(r"<.*", "", name) in (cls_name, "~" + cls_name):
        name = re.sub(r"<.*", "", name)
    if name.startswith("operator") and "type-parameter-" in name:
        name = src.written_operator(cursor.location.offset) or name
    tokens = list(cursor.get_tokens())
    name_at = cursor.location.offset
    head = [t for t in tokens if t.extent.start.offset < name_at]
    ctor = cursor.kind in (ci.CursorKind.CONSTRUCTOR, ci.CursorKind.DESTRUCTOR) or \
        (cursor.kind == ci.CursorKind.FUNCTION_TEMPLATE and re.sub(r"<.*", "", cursor.spelling) in
         (cls_name, "~" + cls_name))
    conversion = cursor.kind == ci.CursorKind.CONVERSION_FUNCTION or (
        cursor.kind == ci.CursorKind.FUNCTION_TEMPLATE and re.match(r"operator (?!(new|delete)\b)", name))
    returns = set()
    # A type that a macro spells has its extent where the macro is defined:
    # then only libclang's spelling of it is used.
    macro_spelled = cursor.extent.start.file is None or cursor.extent.start.file.name != src.path or \
        cursor.extent.start.offset > name_at or cursor.extent.start.line + 30 < cursor.location.line
    if not ctor and not conversion:
        if not macro_spelled:
            returns.add(type_key(src.written_type(head)))
        returns.add(type_key(cursor.result_type.spelling))
    else:
        returns.add(("", 0, False))
    # The parameter list as written, split at its top-level commas: the
    # extents of parameters whose type a macro spells point elsewhere.
    written_parms = []
    after = [t for t in tokens if t.extent.start.offset >= name_at]
    open_at = next((k for k, t in enumerate(after) if t.spelling == "("), None)
    if name.startswith("operator()"):
        open_at = next((k for k, t in enumerate(after) if k > 1 and t.spelling == "("), None)
    if open_at is not None:
        depth, current = 0, []
        for t in after[open_at + 1:]:
            if t.spelling in ("(", "[", "{", "<"):
                depth += 1
            elif t.spelling in (")", "]", "}", ">"):
                if depth == 0 and t.spelling == ")":
                    written_parms.append(current)
                    break
                depth -= 1
            if t.spelling == "," and depth == 0:
                written_parms.append(current)
                current = []
                continue
            current.append(t)
    args = []
    parms = [c for c in cursor.get_children() if c.kind == ci.CursorKind.PARM_DECL]
    for index, parm in enumerate(parms):
        ptoks = written_parms[index] if len(written_parms) == len(parms) else list(parm.get_tokens())
        default = None
        depth = 0
        for k, t in enumerate(ptoks):
            if t.spelling in ("(", "[", "{", "<"):
                depth += 1
            elif t.spelling in (")", "]", "}", ">"):
                depth -= 1
            elif t.spelling == "=" and depth == 0:
                default = "".join(x.spelling for x in ptoks[k + 1:])
                ptoks = ptoks[:k]
                break
        written = [t for t in ptoks if not (t.spelling == parm.spelling and
                                            t.extent.start.offset == parm.location.offset)]
        types = {type_key(parm.type.spelling)}
        if len(written_parms) == len(parms):
            types.add(type_key(src.written_type(written)))
        args.append({"name": parm.spelling, "types": types, "default": default})
    return {"name": name, "returns": returns, "args": args, "line": cursor.location.line,
            "qualifiers": method_truth_qualifiers(src, cursor, name, parms)}


REFERENCE_KINDS = {ci.TypeKind.LVALUEREFERENCE: 1, ci.TypeKind.RVALUEREFERENCE: 2}


def reference_of(type_):
    """The reference kind of a type; a dependent one (a template's `T&&`
    or a pack) only has its spelling."""
    if type_.kind in REFERENCE_KINDS:
        return REFERENCE_KINDS[type_.kind]
    spelled = type_.spelling.rstrip(" .")
    return 2 if spelled.endswith("&&") else 1 if spelled.endswith("&") else 0


def tail_words(src, offset, name):
    """`noexcept`, `= delete`, `= default` and `= 0` as written behind the
    parameter list of the method whose name starts at offset (libclang's
    extent of a member template with a trailing return type can end at its
    name, so the header's text is read)."""
    text = src.data[offset:offset + 4000].decode("latin-1")
    tokens = re.findall(r"//[^\n]*|/\*.*?\*/|[A-Za-z_][A-Za-z_0-9]*|\d+|::|\S", text, re.S)
    k = 0
    if name.startswith("operator()"):
        while k < len(tokens) and tokens[k] != ")":
            k += 1
        k += 1
    while k < len(tokens) and tokens[k] != "(":
        k += 1
    words, depth = set(), 0
    for j in range(k, len(tokens)):
        t = tokens[j]
        if t.startswith("//") or t.startswith("/*"):
            continue
        depth += t in ("(", "[")
        depth -= t in (")", "]")
        if depth == 0 and j > k and t in ("{", ";", ":"):
            break
        if depth == 0 and t == "noexcept":
            words.add("noexcept")
        if depth == 0 and t == "=" and j + 1 < len(tokens):
            words.add({"delete": "delete", "default": "default", "0": "pure"}.get(tokens[j + 1], ""))
    words.discard("")
    return words


def method_truth_qualifiers(src, cursor, name, parms):
    """The qualifiers of a method as libclang reads them, and those behind
    its parameter list as written."""
    words = tail_words(src, cursor.location.offset, name)
    if cursor.is_const_method():
        words.add("const")
    if cursor.is_static_method():
        words.add("static")
    if cursor.is_pure_virtual_method():
        words.add("pure")
    for child in cursor.get_children():
        if child.kind == ci.CursorKind.CXX_OVERRIDE_ATTR:
            words.add("override")
        elif child.kind == ci.CursorKind.CXX_FINAL_ATTR:
            words.add("final")
    ref = 0
    if cursor.kind not in (ci.CursorKind.CONSTRUCTOR, ci.CursorKind.DESTRUCTOR):
        ref = reference_of(cursor.result_type)
    arg_refs = tuple(reference_of(p.type) for p in parms)
    return tuple(sorted(words)) + (("ref", ref), ("args", arg_refs))


def member_truth_qualifiers(cursor):
    width = cursor.get_bitfield_width() if cursor.kind == ci.CursorKind.FIELD_DECL and \
        cursor.is_bitfield() else None
    return (cursor.kind == ci.CursorKind.VAR_DECL, reference_of(cursor.type), width)


def classes_of(path, args, keywords):
    index = ci.Index.create()
    try:
        unit = index.parse(path, args=["-x", "c++", "-std=c++17"] + args + SYSTEM,
                           options=ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD |
                           ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES |
                           ci.TranslationUnit.PARSE_INCOMPLETE)
    except ci.TranslationUnitLoadError:
        return []
    src = Source(path, unit)
    found = []
    stack = [unit.cursor]
    while stack:
        scope = stack.pop()
        for cursor in scope.get_children():
            if not in_file(cursor, path):
                continue
            if cursor.kind in SCOPE_KINDS:
                stack.append(cursor)
                continue
            if cursor.kind not in CLASS_KINDS or not cursor.is_definition() or not cursor.spelling:
                continue
            if b"{" not in src.data[cursor.extent.start.offset:cursor.extent.end.offset]:
                continue  # an explicit instantiation has no body of its own
            start = cursor.extent.start.offset
            keyword = re.findall(rb"\b(class|struct|union)\b", src.data[start:cursor.location.offset])
            if not keyword or keyword[-1].decode() not in keywords:
                continue
            first, last = cursor.extent.start.offset, cursor.extent.end.offset
            methods, members = [], []
            for child in cursor.get_children():
                if not in_file(child, path) or not first <= child.location.offset < last:
                    continue
                if not child.spelling or not src.spells(child.location.offset, child.spelling):
                    continue
                if child.kind in METHOD_KINDS:
                    methods.append(method_truth(src, child, cursor.spelling))
                elif child.kind in MEMBER_KINDS:
                    members.append({"name": child.spelling, "line": child.location.line,
                                    "qualifiers": member_truth_qualifiers(child)})
            found.append({"name": cursor.spelling, "qualified": qualified_of(cursor),
                          "header": os.path.realpath(path), "line": cursor.location.line,
                          "methods": methods, "members": members})
    return found


def truth_job(job):
    path, args, keywords = job
    try:
        return classes_of(path, args, keywords)
    except Exception as error:  # a header libclang cannot read counts as none
        print("member_accuracy: %s: %s" % (path, error), file=sys.stderr)
        return []


# ---- the comparison ---------------------------------------------------------

def type_agrees(mine, truths, cls_name=None):
    """A type agrees with one of its spellings; libclang qualifies a nested
    type with its class ("Outer::Handle"), which the header need not write,
    and spells a template's own name inside it with its parameters."""
    own = lambda t: cls_name is not None and mine[0] == cls_name and re.sub(r"<.*", "", t[0]) == cls_name
    return mine in truths or any(t[1:] == mine[1:] and (t[0].endswith("::" + mine[0]) or own(t))
                                 for t in truths)


def signature_right(truth, record, cls_name=None):
    if not type_agrees(record_type_key(record), truth["returns"], cls_name):
        return False
    if len(truth["args"]) != len(record["args"]):
        return False
    for t, r in zip(truth["args"], record["args"]):
        if (t["name"] or "") != (r["name"] or ""):
            return False
        if not type_agrees(record_type_key(r), t["types"], cls_name):
            return False
        if strip_ws(t["default"]) != strip_ws(r["default"]) or (t["default"] is None) != (r["default"] is None):
            return False
    return True


def compare(classes, records, show):
    totals = {"classes": 0, "right": 0, "exact": 0, "missing": 0, "methods": 0, "signatures": 0,
              "lined": 0, "lines": 0, "qualified": 0, "qualifiers": 0, "named": 0}
    shown = 0
    for cls in classes:
        totals["classes"] += 1
        record = pick(records, cls)
        if record is None:
            totals["missing"] += 1
            if shown < show:
                shown += 1
                print("  %s (%s) missing" % (cls["qualified"], cls["header"]))
            continue
        totals["named"] += record["qualified"] == cls["qualified"] or \
            strip_arguments(record["qualified"]) == strip_arguments(cls["qualified"])
        names_right = True
        all_signatures = True
        for key in ("methods", "members"):
            # Operator names are compared without white space
            # ("operator const char *" is "operator const char*").
            plain = lambda n: re.sub(r"\s+", "", n) if n.startswith("operator") else n
            want = [plain(m["name"]) for m in cls[key]]
            have = [plain(m["name"] or "") for m in record[key]]
            if want != have:
                names_right = False
                if shown < show:
                    shown += 1
                    print("  %s (%s) %s: want %s\n%s have %s" % (cls["name"], cls["header"], key, want,
                                                                " " * 4, have))
            matcher = difflib.SequenceMatcher(a=want, b=have, autojunk=False)
            for block in matcher.get_matching_blocks():
                for k in range(block.size):
                    t, r = cls[key][block.a + k], record[key][block.b + k]
                    if r.get("line") is not None:
                        totals["lined"] += 1
                        totals["lines"] += r["line"] == t["line"]
                        if r["line"] != t["line"] and shown < show:
                            shown += 1
                            print("  %s::%s line: want %s have %s" % (cls["qualified"], t["name"],
                                                                     t["line"], r["line"]))
                    if r.get("qualifiers") is not None:
                        totals["qualified"] += 1
                        if r["qualifiers"] == t["qualifiers"]:
                            totals["qualifiers"] += 1
                        elif shown < show:
                            shown += 1
                            print("  %s::%s qualifiers: want %s\n%s have %s" % (
                                cls["qualified"], t["name"], t["qualifiers"], " " * 4, r["qualifiers"]))
                    if key != "methods":
                        continue
                    totals["methods"] += 1
                    if signature_right(t, r, cls["name"]):
                        totals["signatures"] += 1
                    else:
                        all_signatures = False
                        if shown < show:
                            shown += 1
                            print("  %s::%s signature: want %s\n%s have %s" % (
                                cls["name"], t["name"], t, " " * 4, r))
        if record.get("line") is not None:
            totals["lined"] += 1
            totals["lines"] += record["line"] == cls["line"]
            if record["line"] != cls["line"] and shown < show:
                shown += 1
                print("  %s line: want %s have %s" % (cls["qualified"], cls["line"], record["line"]))
        totals["right"] += names_right
        totals["exact"] += names_right and all_signatures
    return totals


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("trees", nargs="*", default=["fltk", "wx", "bullet", "tinyxml"])
    parser.add_argument("--zu", default=None)
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("--kinds", default="class")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--show", type=int, default=0, help="print the first N differences")
    parser.add_argument("--lines", action="store_true",
                        help="take lines from zu show --json instead of the library file")
    options = parser.parse_args()
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    zu = options.zu or os.path.join(here, "build", "tools", "zu", "zu")
    if not os.access(zu, os.X_OK):
        sys.exit("member_accuracy: no zu at %s (give --zu)" % zu)
    keywords = set(options.kinds.split(","))
    pool = multiprocessing.Pool(options.jobs)
    print("%-9s %7s %8s %8s %8s %9s %9s %8s %10s" % ("tree", "classes", "right", "exact", "missing",
                                                     "qualified", "signature", "lines", "qualifiers"))
    for tree in options.trees:
        roots, args = TREES[tree]
        absent = [root for root in roots if not os.path.exists(root)]
        if absent:
            print("%-9s not installed (no %s): passed over" % (tree, absent[0]))
            continue
        with tempfile.TemporaryDirectory() as work:
            library = os.path.join(work, "lib.zu")
            command = [zu, "scan", library] + roots + (["--strict"] if options.strict else [])
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            records = read_library(library)
            if options.lines:
                add_lines(zu, library, records)
        classes = []
        for found in pool.imap(truth_job, [(h, args, keywords) for h in headers(roots)]):
            classes += found
        t = compare(classes, records, options.show)
        n = max(1, t["classes"])
        print("%-9s %7d %7.1f%% %7.1f%% %8d %8.1f%% %8.1f%% %8s %10s" % (
            tree, t["classes"], 100.0 * t["right"] / n, 100.0 * t["exact"] / n, t["missing"],
            100.0 * t["named"] / n,
            100.0 * t["signatures"] / max(1, t["methods"]),
            "%.1f%%" % (100.0 * t["lines"] / t["lined"]) if t["lined"] else "-",
            "%.1f%%" % (100.0 * t["qualifiers"] / t["qualified"]) if t["qualified"] else "-"))
        sys.stdout.flush()


if __name__ == "__main__":
    ci.Config.set_library_file(LIBCLANG)
    main()
