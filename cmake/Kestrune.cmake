# Helpers that keep the per-directory CMakeLists short.
#
#   kestrune_library(<name> SOURCES ... DEPENDS ...)
#     A static library whose headers are included as "dir/File.h" from the
#     source root.
#   kestrune_test(<name> SOURCES ... DEPENDS ...)
#     A GoogleTest executable registered with CTest, test by test.
#   kestrune_fuzzer(<name> SOURCES ... DEPENDS ...)
#     A libFuzzer target, built only with KESTRUNE_FUZZ.
include(GoogleTest OPTIONAL)

function(kestrune_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PUBLIC_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PUBLIC_DEPENDS} PRIVATE kestrune_warnings)
endfunction()

function(kestrune_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kestrune_test_support GTest::gtest GTest::gtest_main
                        kestrune_warnings)
  # PROPERTIES adds test properties, e.g. RUN_SERIAL TRUE for tests that
  # measure time and must not share the machine with the rest of the suite.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS ${name} ${ARG_PROPERTIES}
    TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60)
  # The environment is a list, which the discovery flattens into separate
  # arguments (the second variable would become a property name and shift
  # every property after it); it is set on the discovered tests by a script
  # CTest reads after the discovery's own.
  set(environment "QT_QPA_PLATFORM=offscreen" "KESTRUNE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${script}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

function(kestrune_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(KESTRUNE_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kestrune_warnings)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
