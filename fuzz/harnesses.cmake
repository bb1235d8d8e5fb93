# The harnesses and what they are built from, shared by the fuzz build and
# the tests' sanitized replay of fuzz/corpus.
# The names are those of kHarnesses in harnesses.h; fuzz_<name> runs the
# harness of that name.
set(TOME_FUZZ_HARNESS_NAMES lines keys pictures viewer compiler output markdown)

set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)
set(TOME_FUZZ_HARNESS_SOURCES
  ${FUZZ_DIR}/fuzz_image.cpp
  ${FUZZ_DIR}/sandbox.cpp
  ${FUZZ_DIR}/fuzz_lines_body.cpp
  ${FUZZ_DIR}/fuzz_keys_body.cpp
  ${FUZZ_DIR}/fuzz_pictures_body.cpp
  ${FUZZ_DIR}/fuzz_viewer_body.cpp
  ${FUZZ_DIR}/fuzz_compiler_body.cpp
  ${FUZZ_DIR}/fuzz_output_body.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/fake_platform.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/book_builder.cpp)
