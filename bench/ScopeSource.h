// A generated C++ source file for the scope tracker benchmarks: member
// functions with arguments, locals, loops, calls, comments, strings and
// preprocessor lines, the mix of an ordinary application source.
#ifndef ZU_SCOPE_SOURCE_H
#define ZU_SCOPE_SOURCE_H

#include <string>

inline std::string MakeScopeSource(int lines)
{
  std::string out = "// generated source\n#include <Window.h>\n#include \"Shape.h\"\n\n";
  int line = 4;
  for (int f = 0; line < lines; ++f) {
    std::string cls = "Shape" + std::to_string(f % 37);
    out += "/* Draws part " + std::to_string(f) + " of the scene. */\n";
    out += "status_t " + cls + "::Draw" + std::to_string(f) +
           "(BView *view, const BRect &frame, int32 count, char **names)\n{\n";
    out += "  BRect bounds(frame.left, frame.top, frame.right, frame.bottom);\n";
    out += "  int32 total = 0, *cursor = NULL;\n";
    out += "  const char* label = \"part {" + std::to_string(f) + "}\";\n";
    out += "  for (int32 i = 0; i < count; i++) {\n";
    out += "    float width = view->StringWidth(names[i]);\n";
    out += "    if (width > bounds.Width()) {\n";
    out += "      total += static_cast<int32>(width); // too wide\n";
    out += "      view->DrawString(label, BPoint(bounds.left, bounds.top + i * 12));\n";
    out += "    }\n";
    out += "  }\n";
    out += "#ifdef DEBUG\n  printf(\"%d\\n\", total);\n#endif\n";
    out += "  return total > 0 ? B_OK : B_ERROR;\n";
    out += "}\n\n";
    line += 19;
  }
  return out;
}

#endif
