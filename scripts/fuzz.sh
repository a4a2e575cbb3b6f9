#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) in
# build-fuzz/ and runs each for a bounded time on a copy of its seed corpus.
# Fails when a fuzzer finds a crash, a leak, a timeout, runs out of memory or
# keeps more memory after a load than its bound (platform/system/fuzz/memory_bound.h);
# the input that did it is kept in build-fuzz/artifacts/.
#   TESSEL_FUZZ_SECONDS  time per fuzzer (default 60)
#   TESSEL_FUZZ_BUILD_DIR  build tree (default build-fuzz)
#   TESSEL_CAMPAIGN_SECONDS, TESSEL_CAMPAIGN_SEED  the random-input campaign's time and seed
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${TESSEL_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TESSEL_FUZZ_SECONDS:-60}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_FUZZ=ON -DTESSEL_BENCH=OFF
# folder/name (beside the code it fuzzes), seed files, dictionary (in the folder), longest input
fuzzers=(
  "project/fuzz/archive_fuzz|project/fuzz/corpus/archive/*|archive.dict|16384"
  "project/fuzz/dsp_import_fuzz|project/tests/fixtures/*.dsp project/tests/fixtures/*.vcp|dsp.dict|70000"
  "project/fuzz/xml_import_fuzz|project/tests/fixtures/*proj|xml.dict|70000"
  "project/fuzz/vb_import_fuzz|project/tests/fixtures/*.vbp project/tests/fixtures/*.ebp|vb.dict|70000"
  "project/fuzz/vcx_import_fuzz|project/tests/fixtures/*.vcxproj|xml.dict|70000"
  "platform/system/fuzz/settings_fuzz|platform/system/fuzz/corpus/settings/*|settings.dict|70000"
  "platform/backend/headless/fuzz/script_fuzz|platform/backend/headless/fuzz/corpus/script/*|script.dict|70000"
)
targets=()
for f in "${fuzzers[@]}"; do
  target=${f%%|*}
  targets+=("${target##*/}")
done
cmake --build "$build" --target "${targets[@]}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
artifacts="$build/artifacts"
logs="$build/fuzz-logs"
mkdir -p "$artifacts" "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Inputs of the costliest shapes (one tiny entry after another, near the
# longest input): each fuzzer runs them once, so every run checks its memory
# bound on them. They stay out of the corpus, where their size would slow the
# fuzzing down.
repeat() {  # count, printf format
  local i
  for ((i = 0; i < $1; i++)); do printf "$2"; done
}
many_inputs() {  # fuzzer name, folder
  case $1 in
    archive_fuzz)
      {
        printf '\xff\xff\x02\x00\x0e\x00ProjectManager\xff\xff\x00\x00\x07\x00CObList\xe8\x03'
        printf '\xff\xff\x01\x00\x0c\x00CProjectItem\xff\xff\x00\x00\x12\x00CMapStringToString'
        printf '\x03\x00\x00\x00\x00\x00\x00\x00'
        repeat 999 '\x05\x80\x07\x80\x03\x00\x01a\x00\x01b\x00\x01c\x00'
        printf '\x00\x00'
      } >"$2/many-items.csp"
      ;;
    dsp_import_fuzz) { printf '# Begin Group "G"\n'; repeat 7500 'SOURCE=a\n'; } >"$2/many.dsp" ;;
    xml_import_fuzz)
      { printf '<p>'; repeat 4300 '<a RelPath="a"/>'; printf '</p>'; } >"$2/many.csproj"
      { printf '<p>'; repeat 1700 '<Filter Name="a"><File RelativePath="a"/>'; } >"$2/nested.vcproj"
      { printf '<Project><ItemGroup>'; repeat 3000 '<None Include="a\\a"/>'; } >"$2/folders.csproj"
      ;;
    vcx_import_fuzz)
      {
        printf '<Project><ItemGroup>'
        repeat 3000 '<None Include="a"/>'
        printf '</ItemGroup></Project>\0--filters--\0<Project><ItemGroup>'
        repeat 650 '<Filter Include="a\\a"/>'
        repeat 250 '<None Include="a"><Filter>a</Filter></None>'
        printf '</ItemGroup></Project>'
      } >"$2/many.vcxproj"
      ;;
    vb_import_fuzz) repeat 11500 'Form=\n' >"$2/many.vbp" ;;
    settings_fuzz)
      local i
      {
        printf 'Windows Registry Editor Version 5.00\n'
        for ((i = 0; i < 5000; i++)); do printf '[HKCU\\%d]\n"%d"=""\n' "$i" "$i"; done
      } >"$2/many-keys.reg"
      {
        printf 'Windows Registry Editor Version 5.00\n[HKCU'
        repeat 30000 '\\k'
        printf ']\n"v"=dword:1\n'
      } >"$2/deep-key.reg"
      ;;
    script_fuzz) repeat 9000 'type x\n' >"$2/many-steps.txt" ;;
  esac
}

failed=()
for f in "${fuzzers[@]}"; do
  IFS='|' read -r fuzzer seeds dict maxlen <<<"$f"
  name=${fuzzer##*/}
  folder=${fuzzer%/*}
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # the seed patterns are meant to expand
  cp $seeds "$corpus/"
  if [[ $name == vcx_import_fuzz ]]; then  # each project with its filters file
    for p in project/tests/fixtures/*.vcxproj; do
      [[ -f $p.filters ]] || continue  # a project without one is a seed as it is
      { cat "$p"; printf '\0--filters--\0'; cat "$p.filters"; } >"$corpus/$(basename "$p").pair"
    done
  fi
  log="$logs/$name.log"
  mkdir -p "$scratch/$name-big"
  many_inputs "$name" "$scratch/$name-big"
  if ! "$build/$fuzzer" "$scratch/$name-big"/* </dev/null >"$log" 2>&1; then
    failed+=("$name")
    tail -n 80 "$log" >&2
    echo "fuzz: $name failed on a generated input (many_inputs in $0)" >&2
    continue
  fi
  echo "fuzz: $name for ${seconds}s ($(ls "$corpus" | wc -l) seeds)"
  if "$build/$fuzzer" "$corpus" \
      -dict="$folder/$dict" -max_len="$maxlen" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
      -artifact_prefix="$artifacts/$name-" -print_final_stats=1 </dev/null >"$log" 2>&1; then
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log" || true
  else
    failed+=("$name")
    tail -n 80 "$log" >&2
  fi
done

# Random input through --script into the whole program, built with the
# sanitizers (the CI build, made here when it is missing): seeded and bounded
# in time; a run that ends in a sanitizer report, a crash or a hang keeps its script.
ci_build=${TESSEL_BUILD_DIR:-build-ci}
if [[ ! -x $ci_build/app/tessel ]]; then
  cmake -S . -B "$ci_build" -G Ninja -DTESSEL_SANITIZE=ON -DTESSEL_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$ci_build" --target tessel
fi
echo "fuzz: script_campaign for ${TESSEL_CAMPAIGN_SECONDS:-$seconds}s"
if ! TESSEL_CAMPAIGN_SECONDS=${TESSEL_CAMPAIGN_SECONDS:-$seconds} \
    python3 scripts/script_campaign.py "$ci_build/app/tessel" "$artifacts"; then
  failed+=("script_campaign")
fi

if ((${#failed[@]} > 0)); then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzz: all ${#fuzzers[@]} fuzzers ran clean"
