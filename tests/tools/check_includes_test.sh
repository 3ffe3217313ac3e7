#!/bin/sh
# The include rule: the tree passes, and a planted include that climbs a layer
# (or crosses between folders of one layer) is found and named.
set -eu
src=$1
check=$2
"$check" "$src" || { echo "the source tree breaks the include rule"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/store" "$work/src/ui" "$work/src/services" "$work/src/printers"
printf '#include "platform/files/keyed_file.h"\n#include "records.h"\n' > "$work/src/store/records.h"
printf '#include "store/records.h"\n' > "$work/src/ui/globals.h"
printf '#include "ui/globals.h"\n' > "$work/src/services/list.h"
printf '#include "ui/globals.h"\n' > "$work/src/printers/list.h"
"$check" "$work/src" || { echo "a tree that keeps the rule was refused"; exit 1; }

expect_refused() {
  planted=$1 line=$2
  cp "$planted" "$planted.keep"
  printf '%s\n' "$line" >> "$planted"
  if out=$("$check" "$work/src"); then echo "not found: $line in $planted"; exit 1; fi
  case $out in *"$planted"*) ;; *) echo "the message does not name $planted: $out"; exit 1 ;; esac
  mv "$planted.keep" "$planted"
}
expect_refused "$work/src/store/records.h" '#include "ui/globals.h"'
expect_refused "$work/src/ui/globals.h" '#include "frequencies/tagging.h"'
expect_refused "$work/src/services/list.h" '#include "printers/list.h"'
expect_refused "$work/src/services/list.h" '#include "nowhere/thing.h"'
echo ok
