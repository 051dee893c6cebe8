#!/bin/sh
# Builds the fuzz targets (clang with libFuzzer), replays their seed corpora
# and then fuzzes every target at once for SECONDS (default 30), each in a
# fresh working corpus. Findings are kept in build-fuzz/findings/. Skips
# when clang or its libFuzzer runtime is missing.
#   fuzz/run.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
secs=${1:-30}
top=$(pwd)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "fuzz: clang with libFuzzer is not available; skipped" >&2
    exit 0
fi

# fuzz/targets.txt: NAME MAX_LEN, a line a target.
targets=$(grep -v '^#' fuzz/targets.txt)
names=$(echo "$targets" | cut -d' ' -f1)

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(echo "$names" | sed "s/^/fuzz_/")

mkdir -p build-fuzz/findings
status=0
for t in $names; do
    build-fuzz/bin/fuzz_$t -runs=0 "$top/fuzz/corpus/$t" >"$probe/$t.replay" 2>&1 ||
        { cat "$probe/$t.replay"; echo "fuzz: $t: a seed fails" >&2; status=1; }
done
[ $status = 0 ] || exit $status

pids=""
for t in $names; do
    len=$(echo "$targets" | awk -v t="$t" '$1 == t { print $2 }')
    mkdir -p "$probe/corpus-$t"
    build-fuzz/bin/fuzz_$t -max_total_time="$secs" -max_len=$len -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$top/build-fuzz/findings/$t-" "$probe/corpus-$t" "$top/fuzz/corpus/$t" \
        >"$probe/$t.log" 2>&1 &
    pids="$pids $!:$t"
done
for p in $pids; do
    if wait "${p%%:*}"; then
        echo "fuzz: ${p#*:}: $(grep -E 'DONE|^Done' "$probe/${p#*:}.log" | tr '\n\t' '  ')"
    else
        tail -n 40 "$probe/${p#*:}.log"
        echo "fuzz: ${p#*:} found a fault; see build-fuzz/findings/" >&2
        status=1
    fi
done
exit $status
