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
