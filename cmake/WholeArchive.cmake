# cmake -DAR=... -DTHIN=<thin archive> -DARCHIVE=<installed copy> -P WholeArchive.cmake
# Replaces the installed copy of a thin archive with a whole one holding the objects themselves.
get_filename_component(thin_dir ${THIN} DIRECTORY)
execute_process(COMMAND ${AR} t ${THIN} OUTPUT_VARIABLE members RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "Cannot list ${THIN}")
endif()
string(REPLACE "\n" ";" members "${members}")
file(REMOVE ${ARCHIVE})
execute_process(COMMAND ${AR} qcs ${ARCHIVE} ${members} WORKING_DIRECTORY ${thin_dir} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Cannot write ${ARCHIVE}")
endif()
