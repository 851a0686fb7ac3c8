#!/bin/sh
# Runs the tests under the sanitizers (clang):
#
#   scripts/sanitizer-tests.sh address BUILD
#       every unit and end-to-end test of BUILD, a tree built with
#       -fsanitize=address,undefined (test.sh's fuzz tree, configured with the tests on);
#   scripts/sanitizer-tests.sh thread [BUILD]
#       configures and builds BUILD (default build-tsan) with -fsanitize=thread, only the
#       tests of the parts that run threads of their own (sound streaming and the mixer's
#       device thread, movie decoding, and the windowed runs whose SDL sound device pulls
#       the mix), and runs those.
#
# Any report of a sanitizer fails, also one from a zelk process that a test starts and
# whose end the test does not look at: every sanitized process writes its reports to
# files of its own (log_path) in a scratch folder, which must stay empty.  The reports
# are printed at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:?"usage: $0 address|thread [BUILD]"}
jobs=$(nproc)
reports=$(mktemp -d /tmp/zelk-sanitizer-reports-XXXXXX)

check_reports() {
    if [ -n "$(ls -A "$reports")" ]; then
        echo "sanitizer reports:" >&2
        for f in "$reports"/*; do
            echo "== $f" >&2
            cat "$f" >&2
        done
        rm -rf "$reports"
        exit 1
    fi
    rm -rf "$reports"
}

case $mode in
address)
    build=${2:?"usage: $0 address BUILD"}
    # Left out, each for a reason of the sanitizer:
    # - the hostile-game runs that hold zelk to an address-space limit (RLIMIT_AS):
    #   AddressSanitizer reserves terabytes of address space for its shadow memory at
    #   start, so such a zelk cannot even start; and a throwing `new` that fails ends
    #   the process with the sanitizer's out-of-memory report instead of throwing, so
    #   the message these tests expect cannot come.  The tests of hostile names, links,
    #   logs, writes and run ends do run.
    exclude='^hostile\.(HostileDataFiles\.(FilesBeyond2GiBAreRefusedUnread|CompressionBombsStayWithinBounds|MillionEntryArchive|SaveFilesClaimingHugeSizes)|HostileLimits\.FixedLimitsEndOrRefuseInOrder|HostileMemory\.(ScriptDataBeyondTheBudgetOrTheMachineEndsWithAMessage|OversizedRequestsAreRefusedWithoutAllocating))$'
    # Leaks are looked for at every exit; the order of static initialisation across
    # files is checked as well.  UndefinedBehaviorSanitizer ends the process at its
    # first report (the tree is built with -fno-sanitize-recover=undefined).
    # A 16 MiB quarantine, as the fuzz runs have: far more than any test frees between
    # a block's end and a wrong use of it, and much less page-fault time.
    asan="quarantine_size_mb=16:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
    export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
    status=0
    ASAN_OPTIONS="detect_leaks=1:$asan" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" -E "$exclude|^sdl\." || status=1
    # The windowed runs (Xvfb) without the leak check: SDL unloads libdbus at its end,
    # and blocks that libdbus keeps for its bus connection (see lsan.supp) are then
    # reported from an unknown module, which no suppression can name.  Every other
    # error of the sanitizers still counts.
    ASAN_OPTIONS="detect_leaks=0:$asan" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" -R '^sdl\.' || status=1
    [ $status -eq 0 ] || { check_reports; exit 1; }
    check_reports
    ;;
thread)
    build=${2:-build-tsan}
    dirs="sound;movie;sdl"
    # -O1 and line tables only: the tree builds in about half the time of a
    # RelWithDebInfo one, and the reports still give file and line.
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
        -DZELK_TESTS=ON -DZELK_TEST_DIRS="$dirs" -DZELK_BENCH=OFF -DZELK_FUZZ=OFF -DZELK_WERROR=ON \
        ${ZELK_CMAKE_ARGS:-}
    ninja -C "$build" -j"$jobs" test_sound test_movie test_sdl
    # Of the windowed tests, those whose zelk plays sound or a movie.
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:print_suppressions=0:log_path=$reports/tsan:suppressions=$root/scripts/sanitizers/tsan.supp" \
        ctest --test-dir "$build" --output-on-failure -j"$jobs" \
            -R '^(sound\.|movie\.|sdl\.ZelkSoundWindow\.)' || {
            check_reports
            exit 1
        }
    check_reports
    ;;
*)
    echo "usage: $0 address|thread [BUILD]" >&2
    exit 2
    ;;
esac
