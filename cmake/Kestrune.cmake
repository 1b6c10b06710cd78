# Helpers that keep the per-directory CMakeLists short.
#
#   kestrune_library(<name> SOURCES ... DEPENDS ... [SEPARATE ...])
#     A static library whose headers are included as "dir/File.h" from the
#     source root. Unity builds put its sources together in batches; the
#     SEPARATE ones (also listed in SOURCES) are compiled on their own, for
#     files whose file-local names would meet another file's.
#   kestrune_test(<name> SOURCES ... DEPENDS ... [SEPARATE ...])
#     A GoogleTest executable registered with CTest, its cases run in one
#     process (or SHARDS processes); SEPARATE as for a library.
#   kestrune_fuzzer(<name> SOURCES ... DEPENDS ...)
#     A libFuzzer target, built only with KESTRUNE_FUZZ.

# Settings for every target of the tree, applied once after every directory
# was added:
# - A unity batch includes its sources one after the other; clang-tidy reads
#   the batches, so the include of a source file is not a finding.
# - Test programs and their helpers are compiled without optimisation: they
#   are built once and run briefly, and the code they test keeps its own
#   optimisation.
# - With clang, the outside headers nearly every file includes (the standard
#   library; GoogleTest in the test programs) are compiled once per build into
#   a precompiled header that every target of the same flags reads
#   (kestrune_precompiled_headers), rather than once per unity batch. A
#   precompiled header is read only with the flags it was made with, so every
#   target is compiled position-independent, as those that use Qt are anyway.
function(kestrune_tree_settings dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
                            "// NOLINTNEXTLINE(bugprone-suspicious-include)")
      get_target_property(owner ${target} KESTRUNE_PCH_OWNER)
      if(NOT owner)
        if(rel MATCHES "^tests(/|$)")
          target_compile_options(${target} PRIVATE -O0)
        endif()
        if(KESTRUNE_FUZZ AND NOT rel MATCHES "^(tests|tools|bench)(/|$)")
          target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
        if(KESTRUNE_PCH)
          get_target_property(gtest ${target} KESTRUNE_GTEST)
          if(gtest)
            set(owner kestrune_pch_tests)
          elseif(rel MATCHES "^tests(/|$)")
            set(owner kestrune_pch_test_helpers)
          elseif(KESTRUNE_FUZZ AND NOT rel MATCHES "^(tools|bench)(/|$)")
            set(owner kestrune_pch_fuzzed)
          else()
            set(owner kestrune_pch)
          endif()
          target_compile_options(${target} PRIVATE -fPIC)
          target_precompile_headers(${target} REUSE_FROM ${owner})
        endif()
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kestrune_tree_settings(${subdir})
  endforeach()
endfunction()

# The targets that compile the precompiled headers, one per set of flags:
# the program, its tools and benchmarks; the program instrumented for the
# fuzzers (fuzz builds); the test programs (without optimisation, with
# GoogleTest); the tests' helpers and hosts (without optimisation). Called in
# the top directory after the build-wide options were set, before
# kestrune_tree_settings.
function(kestrune_precompiled_headers)
  if(NOT KESTRUNE_PCH)
    return()
  endif()
  set(empty ${PROJECT_BINARY_DIR}/kestrune_pch.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "")
  endif()
  set(owners kestrune_pch)
  if(KESTRUNE_TESTS)
    list(APPEND owners kestrune_pch_tests kestrune_pch_test_helpers)
  endif()
  if(KESTRUNE_FUZZ)
    list(APPEND owners kestrune_pch_fuzzed)
  endif()
  foreach(owner IN LISTS owners)
    add_library(${owner} OBJECT ${empty})
    set_target_properties(${owner} PROPERTIES KESTRUNE_PCH_OWNER ON)
    target_compile_options(${owner} PRIVATE -fPIC -Xclang -fno-pch-timestamp)
    target_include_directories(${owner} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${owner} PRIVATE kestrune_warnings)
    if(owner STREQUAL "kestrune_pch_tests")
      target_link_libraries(${owner} PRIVATE GTest::gtest)
      target_precompile_headers(${owner} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Tests.h)
    else()
      target_precompile_headers(${owner} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Standard.h)
    endif()
    if(owner MATCHES "^kestrune_pch_test")
      target_compile_options(${owner} PRIVATE -O0)
    elseif(owner STREQUAL "kestrune_pch_fuzzed")
      target_compile_options(${owner} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
endfunction()

function(kestrune_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PUBLIC_DEPENDS;SEPARATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_SEPARATE)
    set_source_files_properties(${ARG_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PUBLIC_DEPENDS} PRIVATE kestrune_warnings)
endfunction()

# The tests that drive the program or a host under an X server (everything
# that is not a test program of its own) mostly wait on windows and devices:
# they start first, so that the short ones fill the time they leave. Each is
# told its time limit (KESTRUNE_TIME_LIMIT), so that one that still runs a
# while before it shows where it waits, which CTest, ending it at the limit,
# would not let it say. Runs at the end of each directory that has test
# programs.
function(kestrune_cost_waiting_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    get_test_property(${test} COST cost)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT labels AND NOT cost)
      set_tests_properties(${test} PROPERTIES COST 50)
    endif()
    if(NOT labels AND timeout)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KESTRUNE_TIME_LIMIT=${timeout}")
    endif()
  endforeach()
endfunction()

function(kestrune_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS;PROPERTIES;SEPARATE" ${ARGN})
  get_property(deferred DIRECTORY PROPERTY KESTRUNE_COST_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY KESTRUNE_COST_DEFERRED ON)
    cmake_language(DEFER CALL kestrune_cost_waiting_tests)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES KESTRUNE_GTEST ON)
  if(ARG_SEPARATE)
    set_source_files_properties(${ARG_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kestrune_test_support kestrune_test_lock_check GTest::gtest
                        GTest::gtest_main kestrune_warnings)
  # The cases of a program run in one process, one after the other, as
  # GoogleTest runs them; a program with many slow cases is split into SHARDS
  # processes (GoogleTest's own sharding) that run side by side. A failing
  # case is named in the output CTest shows.
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen" "KESTRUNE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${name})
    set(shard_environment ${environment})
    if(ARG_SHARDS GREATER 1)
      set(test ${name}.${shard})
      list(APPEND shard_environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    # PROPERTIES adds test properties, e.g. RUN_SERIAL TRUE for tests that
    # measure time and must not share the machine with the rest of the suite.
    set_tests_properties(${test} PROPERTIES LABELS ${name} ENVIRONMENT "${shard_environment}" ${ARG_PROPERTIES})
  endforeach()
endfunction()

function(kestrune_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(KESTRUNE_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kestrune_warnings)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
