# cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P BuildVersion.cmake
# Runs at every build: writes the commit hash and version into OUTPUT, touching it only when they
# changed, so a commit is reflected in the next build without recompiling anything else.
execute_process(COMMAND git rev-parse --short=7 HEAD WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT hash)
  set(hash "0000000")
endif()
set(content "#pragma once\n#define TAVRIN_GIT_COMMIT_HASH \"${hash}\"\n#define TAVRIN_BUILD_VERSION_SHORT \"${VERSION}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT "${previous}" STREQUAL "${content}")
  file(WRITE ${OUTPUT} "${content}")
endif()
