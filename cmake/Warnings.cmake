# Every target of the project compiles with these warnings; they must stay clean.
add_library(kestrune_warnings INTERFACE)
target_compile_options(kestrune_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Locks annotated (platform/base/Sync.h, ThreadAnnotations.h) are checked
  # where they are used, and a breach fails the build.
  target_compile_options(kestrune_warnings INTERFACE -Wthread-safety -Werror=thread-safety-analysis)
endif()
if(KESTRUNE_WERROR)
  target_compile_options(kestrune_warnings INTERFACE -Werror)
endif()
