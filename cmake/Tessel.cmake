# Shared compile settings and helpers for every Tessel library.

add_library(tessel_options INTERFACE)
target_include_directories(tessel_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tessel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(TESSEL_WERROR)
  target_compile_options(tessel_options INTERFACE -Werror)
endif()
if(TESSEL_SANITIZE)
  target_compile_options(tessel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tessel_options INTERFACE -fsanitize=address,undefined)
endif()

if(TESSEL_TSAN)
  target_compile_options(tessel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tessel_options INTERFACE -fsanitize=thread)
endif()

# tessel_library(NAME SOURCES... [DEPS ...]): one library per folder.
function(tessel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tessel_options ${ARG_DEPS})
endfunction()

# tessel_test(NAME SOURCES... [DEPS ...]): a GoogleTest binary registered with CTest.
function(tessel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessel_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TESSEL_PROFILE=${CMAKE_CURRENT_BINARY_DIR}/profile-${name}")
endfunction()

# tessel_benchmark(NAME SOURCES... [DEPS ...]): a Google Benchmark binary (never run as a test).
function(tessel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessel_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# tessel_shell_test(NAME SCRIPT TIMEOUT seconds [WINDOW] [PROGRAM target] [ARGS ...]): a bash script
# beside the calling CMakeLists.txt, run with the program (the tessel target unless PROGRAM or ARGS
# say otherwise). WINDOW: it needs a virtual X display and exits 77 (skipped) where Xvfb cannot start.
function(tessel_shell_test name script)
  cmake_parse_arguments(ARG "WINDOW" "TIMEOUT;PROGRAM" "ARGS" ${ARGN})
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM tessel)
  endif()
  if(NOT ARG_ARGS)
    set(ARG_ARGS $<TARGET_FILE:${ARG_PROGRAM}>)
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_WINDOW)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# libFuzzer targets (configure with clang and -DTESSEL_FUZZ=ON; scripts/fuzz.sh does it). Each
# folder's fuzz/ instruments the library it fuzzes, so the fuzzers see inside it.
if(TESSEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TESSEL_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
set(tessel_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)

# tessel_fuzz_instrument(LIBRARY...): coverage instrumentation and the sanitizers for libraries.
function(tessel_fuzz_instrument)
  foreach(lib IN LISTS ARGN)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${tessel_fuzz_sanitizers})
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()
endfunction()

# tessel_fuzzer(NAME SOURCES... [DEPS ...]): a libFuzzer binary.
function(tessel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessel_options ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${tessel_fuzz_sanitizers})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
