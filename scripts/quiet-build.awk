# Filters the output of a CMake build (Makefile generator) to what a reader
# needs: the "[ 42%] Building CXX object ..." progress lines become one line
# that rewrites itself on a terminal (progress=1), and vanish otherwise;
# CMake's "-- Configuring done" status lines (a new file re-runs it) vanish;
# every other line (warnings, errors, make's failure lines) is printed in
# full, as it comes. `width` is the terminal's width.
function clearProgress() {
  if (shown) { printf "\r%*s\r", width - 1, ""; shown = 0 }
}
/^\[ *[0-9]+%\] / {
  if (progress) {
    printf "\r%-*.*s", width - 1, width - 1, $0
    shown = 1
  }
  next
}
/^-- / { next }
{ clearProgress(); print; fflush() }
END { clearProgress() }
