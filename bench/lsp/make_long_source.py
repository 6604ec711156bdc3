#!/usr/bin/env python3
"""Writes a wxWidgets source of about LINES lines (default 10,000): the
benchmark's editor source followed by generated methods that use its
members, so that completions at the end read the whole file first.

  make_long_source.py SOURCE OUTPUT [LINES]
"""
import sys

source, output = sys.argv[1], sys.argv[2]
target = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
text = open(source).read()
lines = text.count("\n")
body = []
index = 0
while lines + len(body) < target:
    body += [
        "static void Step%d(EditorFrame* frame, wxListCtrl* list, wxTextCtrl* text)" % index,
        "{",
        "  wxString name = list->GetItemText(%d);" % index,
        "  text->SetValue(name);",
        "  text->SetInsertionPointEnd();",
        "  wxStatusBar* status = frame->GetStatusBar();",
        "  status->SetStatusText(name, 0);",
        "  frame->Layout();",
        "}",
        "",
    ]
    index += 1
with open(output, "w") as out:
    out.write(text + "\n".join(body) + "\n")
