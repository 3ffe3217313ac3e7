#!/bin/sh
# The names page: the tree passes, and a name gone from its file, a file gone,
# a new procedure in capitals, a new extern object or a new record field that
# the page lacks are each found and named.
set -eu
root=$1
check=$2
"$check" "$root" || { echo "docs/names.md and src/ disagree (tools/check-names)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/src/ui" "$work/src/store"
cat > "$work/src/ui/menus.h" <<'H'
// The menus.
void REHILIGHT(int fore, int back);
[[nodiscard]] int PERSISTMENU(int field);
extern std::int16_t HotLetterHue;
extern const int kNotAName;
void RunMenu();  // a name of our own
H
cat > "$work/src/store/records.h" <<'H'
struct SerlistRecord {
  FixedString<20> SERV;
  static const Key SLIST;  // description
};
extern SerlistRecord SER;
H
cat > "$work/docs/names.md" <<'H'
| Name | File | What it is |
|---|---|---|
| `REHILIGHT` | `src/ui/menus.h` | Paints the clicked entry. |
| `PERSISTMENU` | `src/ui/menus.h` | The remembered entry. |
| `HotLetterHue` | `src/ui/menus.h` | The hot letters' colour. |
| `SER` | `src/store/records.h` | The buffer. |
| `SER.SERV` | `src/store/records.h` | The description. |
| `SER.SLIST` | `src/store/records.h` | The key. |
H
"$check" "$work" || { echo "a page that matches its tree was refused"; exit 1; }

expect_refused() {
  what=$1 file=$2 edit=$3 said=$4
  cp "$work/$file" "$work/$file.keep"
  sed -i "$edit" "$work/$file"
  if out=$("$check" "$work"); then echo "not found: $what"; exit 1; fi
  case $out in *"$said"*) ;; *) echo "$what: the message does not say \"$said\": $out"; exit 1 ;; esac
  mv "$work/$file.keep" "$work/$file"
}
expect_refused "a listed name gone from its file" src/ui/menus.h 's/REHILIGHT/REPAINT/' \
  "REHILIGHT is not in src/ui/menus.h"
expect_refused "a listed file that is not there" docs/names.md 's|`src/ui/menus.h` \| Paints|`src/ui/menu.h` \| Paints|' \
  "no such file src/ui/menu.h"
expect_refused "a procedure the page lacks" src/ui/menus.h '$a int INITTOGGLE();' \
  "INITTOGGLE is a name of the system missing"
expect_refused "an extern object the page lacks" src/ui/menus.h '$a extern std::int16_t MenuRow;' \
  "MenuRow is a name of the system missing"
expect_refused "a record field the page lacks" src/store/records.h '2a\  FixedString<5> ABVR;' \
  "SER.ABVR is a name of the system missing"
echo ok
