# A non-void function that can end without a value is undefined behaviour, never only a warning.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Werror=return-type)

if(TAVRIN_SANITIZE AND TAVRIN_TSAN)
  message(FATAL_ERROR "TAVRIN_SANITIZE and TAVRIN_TSAN cannot be combined")
endif()
# TAVRIN_SANITIZER_FLAGS: what a program linking these libraries must be built with too.
set(TAVRIN_SANITIZER_FLAGS "")
if(TAVRIN_SANITIZE)
  set(TAVRIN_SANITIZER_FLAGS "-fsanitize=address,undefined")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVRIN_TSAN)
  set(TAVRIN_SANITIZER_FLAGS "-fsanitize=thread")
  # Asio's fences are not modelled by TSan; its warning about them is noise.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# __FILE__ relative to the source tree: check texts name "Common/src/...", not the build machine's
# path. ccache may hand the compiler paths relative to the build folder instead ("../../Common/..."):
# the checks strip those leading "../" at run time.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# Fuzzing build (make fuzz): clang's coverage instrumentation on every library, with ASan and UBSan.
if(TAVRIN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVRIN_BUILD_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link
                      -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/cmake/FuzzUbsanIgnorelist.txt)
endif()

# Optimised, unsanitized trees: each function and datum in a section of its own, so the linker keeps
# only what a program reaches. A program links the SDK's static libraries and used to carry (and, at
# run time, page in around each static initialiser and call) whole unity objects of code it never runs.
if(NOT TAVRIN_SANITIZE AND NOT TAVRIN_TSAN AND NOT TAVRIN_BUILD_FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

# Sanitized trees: test code compiles without optimisation, which halves the cost of its GoogleMock
# and fixture templates; the libraries under test keep the build type's -O1. Test programs link as
# fixed-position executables: a position-independent one carries a dynamic relocation for every
# pointer in the sanitizers' check data, a quarter of its size, applied again at each test's start.
set(TAVRIN_TEST_COMPILE_OPTIONS "")
if((TAVRIN_SANITIZE OR TAVRIN_TSAN) AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TAVRIN_TEST_COMPILE_OPTIONS -O0)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# lld links the sanitized test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVRIN_HAVE_LLD)
if(TAVRIN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # The compiler puts static initialisers in .text.startup and code it finds cold in .text.unlikely;
  # lld merges them into .text where each object's code lies, so the start of a program touched a
  # page of text in nearly every object and the kernel's fault-around mapped most of the program.
  # Kept apart, as GNU ld's default script does, they sit together.
  add_link_options(-Wl,-z,keep-text-section-prefix)
endif()

# Sanitized test programs carry tens of megabytes of debug information each; compressed, a whole
# tree takes a fraction of the disk, and symbolizers read the sections as they are.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# Debug trees archive their libraries thin: the archive names the objects instead of copying them,
# which saves the disk of a second copy of every library object. Installing writes whole archives
# (cmake/WholeArchive.cmake), since applications link them away from the build tree.
set(TAVRIN_THIN_ARCHIVES OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TAVRIN_THIN_ARCHIVES ON)
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()
