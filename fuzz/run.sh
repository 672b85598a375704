#!/usr/bin/env bash
# Builds the settings file reader's fuzzer with clang and runs it for SECONDS (default 60), starting
# from the seed corpus; new inputs it finds go to fuzz/corpus-run. Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DBEVELK_TESTS=OFF -DBEVELK_BENCH=OFF >/dev/null
cmake --build "$build" --target attribute_file_fuzzer
mkdir -p fuzz/corpus-run
"$build"/attribute_file_fuzzer -max_total_time="$seconds" -print_final_stats=1 fuzz/corpus-run fuzz/corpus
