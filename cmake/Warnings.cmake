# Every target of the project compiles with these warnings; they must stay clean.
add_library(kestrune_warnings INTERFACE)
target_compile_options(kestrune_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(KESTRUNE_WERROR)
  target_compile_options(kestrune_warnings INTERFACE -Werror)
  # g++ 12 at -O2 and above reports overlaps and over-reads inside libstdc++'s
  # own string and vector copies that cannot happen; they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(kestrune_warnings INTERFACE -Wno-error=restrict -Wno-error=stringop-overread)
  endif()
endif()
# With clang, locks annotated (platform/base/ThreadAnnotations.h) are
# checked where they are used, and a breach fails the build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(kestrune_warnings INTERFACE -Wthread-safety -Werror=thread-safety-analysis)
  # The framework's Create overloads hide the window's on purpose, as the API
  # they follow does.
  target_compile_options(kestrune_warnings INTERFACE -Wno-overloaded-virtual)
endif()
