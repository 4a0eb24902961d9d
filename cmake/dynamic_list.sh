#!/bin/sh
# dynamic_list.sh NM MODULE OUTPUT: the linker's dynamic list of what MODULE takes from the
# program that loads it: its undefined symbols, and the data of inline functions and templates
# (weak or unique) that it must share with the program rather than hold a second copy of.
set -eu
"$1" -D "$2" | awk '
  NF == 2 && $1 ~ /^[Uw]$/ { print $2 }
  NF == 3 && $2 ~ /^[VWu]$/ { print $3 }' | sed 's/@.*//' | sort -u |
  awk 'BEGIN { print "{" } { print "  " $0 ";" } END { print "};" }' >"$3.new"
mv "$3.new" "$3"
