# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DCXX_FLAGS=... -DBACKEND=... -DPYTHON=...
#   -P TestInstall.cmake
# Installs the build tree into a fresh prefix, then builds the consumers against it twice, through
# find_package(Tavrin) and through pkg-config, and runs them: the small one alone, the publisher and the
# subscriber against the embedded test backend (BACKEND, the build tree's program).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    string(REPLACE ";" " " text "${ARGN}")
    message(FATAL_ERROR "Failed: ${text}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/cmake/consumer -B ${WORK_DIR}/build -G Ninja
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
  -DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS} -DTAVRIN_HEADER_ROOT=${prefix}/include/tavrin
  -DCMAKE_CXX_COMPILER_LAUNCHER=)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 2)
run(${WORK_DIR}/build/consumer)
set(session_runner ${PYTHON} ${SOURCE_DIR}/cmake/consumer/run_consumers.py ${BACKEND})
run(${session_runner} ${WORK_DIR}/build/publisher ${WORK_DIR}/build/subscriber)

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs tavrin
  OUTPUT_VARIABLE pc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pkg-config does not know tavrin")
endif()
separate_arguments(pc UNIX_COMMAND "${pc}")
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(program consumer publisher subscriber)
  set(source ${SOURCE_DIR}/cmake/consumer/${program}.cpp)
  if(program STREQUAL "consumer")
    set(source ${SOURCE_DIR}/cmake/consumer/main.cpp)
  endif()
  run(${CXX} -std=c++17 ${flags} ${source} -o ${WORK_DIR}/${program}-pc ${pc})
endforeach()
run(${WORK_DIR}/consumer-pc)
run(${session_runner} ${WORK_DIR}/publisher-pc ${WORK_DIR}/subscriber-pc)
# The prefix holds whole copies of every library: passed, it goes.
file(REMOVE_RECURSE ${WORK_DIR})
