# Ninja job pools that keep a build within memory.
#
# Under the sanitizers a unity group of test, benchmark or fuzz-replay sources compiles in about
# 0.9 GB on average and 1.5 GB at the 90th percentile (the heaviest in about 3 GB), a library group in
# 0.65 GB (1.1 GB at the 90th percentile, the heaviest 2.2 GB), and an executable links in up to
# 3 GB (lld, counting the inputs it maps). Sixteen heavy steps at once exceed a 24 GB machine, so
# heavy steps share pools sized from the memory available when the tree is configured; library
# units keep every job the build is given.
#
#   tavrin_heavy_compile   compiles of test, test-support, benchmark and fuzz targets
#   tavrin_link            links of executables
#
# TAVRIN_HEAVY_COMPILE_MB and TAVRIN_LINK_MB give the memory one such step is allowed; setting
# TAVRIN_HEAVY_COMPILE_JOBS or TAVRIN_LINK_JOBS fixes a pool's size instead. Each configure writes
# the sizes and their reason to tavrin-build-pools.txt, which `make` prints before it builds.
set(TAVRIN_HEAVY_COMPILE_MB 1600 CACHE STRING "Memory (MB) allowed one test, benchmark or fuzz compile step")
set(TAVRIN_LINK_MB 2500 CACHE STRING "Memory (MB) allowed one executable link step")
set(TAVRIN_HEAVY_COMPILE_JOBS "" CACHE STRING "Fixed size of the heavy compile pool (empty: from memory)")
set(TAVRIN_LINK_JOBS "" CACHE STRING "Fixed size of the link pool (empty: from memory)")

function(tavrin_pool_size out_var fixed step_mb available_mb cores)
  if(fixed)
    set(${out_var} ${fixed} PARENT_SCOPE)
    return()
  endif()
  math(EXPR size "${available_mb} / ${step_mb}")
  if(size LESS 1)
    set(size 1)
  elseif(size GREATER cores)
    set(size ${cores})
  endif()
  set(${out_var} ${size} PARENT_SCOPE)
endfunction()

# MemAvailable counts the page cache the kernel can reclaim; MemFree alone would undercount.
set(available_mb 0)
if(EXISTS /proc/meminfo)
  file(STRINGS /proc/meminfo meminfo REGEX "^MemAvailable:")
  if(meminfo MATCHES "MemAvailable:[ \t]+([0-9]+) kB")
    math(EXPR available_mb "${CMAKE_MATCH_1} / 1024")
  endif()
endif()
if(available_mb EQUAL 0)
  cmake_host_system_information(RESULT available_mb QUERY AVAILABLE_PHYSICAL_MEMORY)
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)

# Both pools can be full at once: links get a quarter of the memory, heavy compiles the rest.
math(EXPR link_budget_mb "${available_mb} / 4")
math(EXPR heavy_budget_mb "${available_mb} - ${link_budget_mb}")
tavrin_pool_size(heavy_jobs "${TAVRIN_HEAVY_COMPILE_JOBS}" ${TAVRIN_HEAVY_COMPILE_MB} ${heavy_budget_mb} ${cores})
tavrin_pool_size(link_jobs "${TAVRIN_LINK_JOBS}" ${TAVRIN_LINK_MB} ${link_budget_mb} ${cores})
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tavrin_heavy_compile=${heavy_jobs} tavrin_link=${link_jobs})

# Every executable created from here on links in the link pool; static libraries only archive.
set(CMAKE_JOB_POOL_LINK tavrin_link)

math(EXPR available_tenths "${available_mb} * 10 / 1024")
math(EXPR available_whole "${available_tenths} / 10")
math(EXPR available_tenth "${available_tenths} % 10")
set(pool_text "at most ${heavy_jobs} test compiles and ${link_jobs} links at once")
if(NOT TAVRIN_HEAVY_COMPILE_JOBS AND NOT TAVRIN_LINK_JOBS)
  string(APPEND pool_text " (${available_whole}.${available_tenth} GB available at configure: three "
    "quarters for test compiles of ${TAVRIN_HEAVY_COMPILE_MB} MB, a quarter for links of ${TAVRIN_LINK_MB} MB)")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/tavrin-build-pools.txt "${pool_text}\n")
message(STATUS "Build pools: ${pool_text}")

# tavrin_heavy_target(<target>...): the target's compile steps go into the heavy pool.
function(tavrin_heavy_target)
  foreach(target ${ARGN})
    set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE tavrin_heavy_compile)
  endforeach()
endfunction()
