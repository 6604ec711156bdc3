#!/bin/sh
# Lists, sorted, one a line, the files below DIR that a directory scan
# reads: regular files whose names end in a C or C++ source ending, in any
# case, with a name before the ending. Links are followed, as the scan
# follows them (a link back to a directory above is passed over by both).
#
#   bench/source_files.sh DIR
set -eu
dir=${1:?usage: source_files.sh DIR}
find -L "$dir" -type f \( -iname '?*.h' -o -iname '?*.hh' -o -iname '?*.hpp' -o -iname '?*.hxx' \
  -o -iname '?*.h++' -o -iname '?*.c' -o -iname '?*.cc' -o -iname '?*.cpp' -o -iname '?*.cxx' \
  -o -iname '?*.c++' \) | LC_ALL=C sort
