#!/bin/sh
# Removes the files that `make install` put in place, as it recorded them
# (one path a line, DESTDIR included), and the directories of Tome's own
# that are left empty (share/tome, share/doc/tome); then the record.
record="$1"
if [ ! -f "$record" ]; then
  echo "uninstall: nothing was installed from this build ($record)"
  exit 0
fi
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f "$file" && echo "removed $file"
  fi
  dir=$(dirname "$file")
  [ "$(basename "$dir")" = tome ] && rmdir "$dir" 2>/dev/null
done < "$record"
rm -f "$record"
exit 0
