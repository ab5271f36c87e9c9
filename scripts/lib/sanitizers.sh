# shellcheck shell=bash
# The sanitizer settings the tests run under; source this file. The
# caller's own ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS come last, so
# they win.
# A report's allocation and free stacks keep 10 frames, not 30: recording
# them is a twelfth of a sanitized run, and the program's runs are most of
# the tests' time. What the sanitizers find stays the same;
# ASAN_OPTIONS=malloc_context_size=30 gives the deeper stacks again.
# Freed memory stays poisoned until 16 MB more has been freed, not 256: a
# run frees less than 64 MB, so under the default it never uses freed
# memory again and each allocation faults in fresh pages; with 16 a run
# takes a quarter less time. A use after free is still caught unless 16 MB
# were freed in between; quarantine_size_mb=256 restores the default.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:malloc_context_size=10:quarantine_size_mb=16:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# Leaks inside the ODBC drivers are not ours.
korvadel_lsan_suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tests/support/lsan.supp"
export LSAN_OPTIONS="suppressions=$korvadel_lsan_suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
