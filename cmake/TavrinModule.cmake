# tavrin_add_module(<Name> [DEPS targets...] [SERIAL_TEST_AREAS folders...] [HEAVY_TEST_AREAS folders...])
# One static library per module: every .cpp under src/ (new classes need no CMake edit) and the
# public headers under include/.
#
# Include boundary: a module's public headers are reached only as "<Module>/<Area>/X.h", through
# a folder of the build tree that holds one link, named after the module, to its include/. Its
# src/ is private: on the path of its own sources, tests and benchmarks only. Each module has a
# folder of its own, so a module sees the headers of the modules it links and no others.
#
# Tests: one GoogleTest executable per folder under test/ that holds sources, named after the
# module and the folder path (test/Network/Sockets -> CommonNetworkSocketsTests; test/ itself ->
# PipelineTests). Test folders mirror src/ folders. test/Support holds helpers shared by the
# module's tests and by the tests of the modules above it ("<Module>Test/X.h"); test/Data holds
# fixtures. Every test folder runs under ThreadSanitizer too unless SERIAL_TEST_AREAS names it
# (a folder whose tests start no threads), so a new folder is never left out of that run.
# HEAVY_TEST_AREAS names folders whose tests each keep several cores busy in real time (media
# between sessions, encoders and decoders, peer processes): CTest counts each of them as
# TAVRIN_HEAVY_TEST_PROCESSORS of its jobs, so a parallel run does not starve their frame timing.
# Folders named Interop read the shared interoperability corpus: they are registered only when
# TAVRIN_INTEROP_CORPUS gives its path, which they receive in the environment variable of that name
# (a path given but missing fails them).
include(GNUInstallDirs)

set_property(GLOBAL PROPERTY TAVRIN_TEST_SUPPORT_TARGETS "")
set(TAVRIN_HEAVY_TEST_PROCESSORS 4 CACHE STRING "CTest jobs that each test of a HEAVY_TEST_AREAS folder counts as")

function(tavrin_link_include_root kind name target_dir out_var)
  set(root ${PROJECT_BINARY_DIR}/${kind}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${target_dir} ${root}/${name}${ARGN} SYMBOLIC)
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

function(tavrin_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SERIAL_TEST_AREAS;HEAVY_TEST_AREAS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  if(NOT sources)
    # A module whose first classes are still header-only.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}Empty.cpp)
    file(WRITE ${sources} "")
  endif()
  tavrin_unity_sources(sources ${name} ${TAVRIN_UNITY_LIBRARY_BATCH} ${sources})
  add_library(${name} STATIC ${sources})
  add_library(Tavrin::${name} ALIAS ${name})
  tavrin_unity_include(${name})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME tavrin${name} EXPORT_NAME ${name})
  file(MAKE_DIRECTORY ${dir}/include)  # a module may have no public header yet
  tavrin_link_include_root(include ${name} ${dir}/include include_root)
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${include_root}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/tavrin>
    PRIVATE ${dir}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  install(TARGETS ${name} EXPORT TavrinTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(TAVRIN_THIN_ARCHIVES)
    install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DTHIN=$<TARGET_FILE:${name}>
      -DARCHIVE=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${name}>
      -P ${PROJECT_SOURCE_DIR}/cmake/WholeArchive.cmake COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  install(DIRECTORY ${dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavrin/${name})
  set_property(GLOBAL APPEND PROPERTY TAVRIN_MODULES ${name})

  if(NOT TAVRIN_BUILD_TESTS OR NOT IS_DIRECTORY ${dir}/test)
    return()
  endif()

  # Support of the modules below comes first, so this module's support may use it.
  get_property(lower_support GLOBAL PROPERTY TAVRIN_TEST_SUPPORT_TARGETS)
  set(support ${name}TestSupport)
  file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${dir}/test/Support/*.cpp)
  if(IS_DIRECTORY ${dir}/test/Support)
    tavrin_link_include_root(test-include ${name} ${dir}/test/Support support_root Test)
    if(support_sources)
      tavrin_unity_sources(support_sources ${support} ${TAVRIN_UNITY_TEST_BATCH} ${support_sources})
      add_library(${support} STATIC ${support_sources})
      tavrin_unity_include(${support})
      tavrin_heavy_target(${support})
      target_compile_options(${support} PRIVATE ${TAVRIN_TEST_COMPILE_OPTIONS})
      target_include_directories(${support} PUBLIC ${support_root} PRIVATE ${dir}/src)
      target_link_libraries(${support} PUBLIC ${name} ${lower_support} GTest::gtest GTest::gmock)
    else()
      add_library(${support} INTERFACE)
      target_include_directories(${support} INTERFACE ${support_root})
      target_link_libraries(${support} INTERFACE ${name} ${lower_support} GTest::gtest GTest::gmock)
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVRIN_TEST_SUPPORT_TARGETS ${support})
  else()
    set(support ${lower_support})
  endif()

  set(area_dirs ${dir}/test)
  file(GLOB_RECURSE all_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/test/*)
  foreach(candidate ${all_dirs})
    if(IS_DIRECTORY ${candidate})
      list(APPEND area_dirs ${candidate})
    endif()
  endforeach()
  set(seen_serial)
  set(seen_heavy)
  foreach(area_dir ${area_dirs})
    file(RELATIVE_PATH area ${dir}/test ${area_dir})
    if(area MATCHES "^(Support|Data)(/|$)" OR area MATCHES "/Data(/|$)")
      continue()
    endif()
    file(GLOB test_sources CONFIGURE_DEPENDS ${area_dir}/*.cpp)
    if(NOT test_sources)
      continue()
    endif()
    set(environment)
    if(area MATCHES "(^|/)Interop$")
      if(NOT TAVRIN_INTEROP_CORPUS)
        continue()
      endif()
      set(environment ENVIRONMENT "TAVRIN_INTEROP_CORPUS=${TAVRIN_INTEROP_CORPUS}")
    endif()
    string(REPLACE "/" "" area_name "${area}")
    set(area_tag "${area}")
    if(area_tag STREQUAL "")
      set(area_tag ".")
    endif()
    set(test_target ${name}${area_name}Tests)
    # One label per test (gtest_discover_tests cannot pass a list): the module, or Concurrency
    # for the folders that the ThreadSanitizer run takes.
    set(labels Concurrency)
    if(area_tag IN_LIST ARG_SERIAL_TEST_AREAS)
      set(labels ${name})
      list(APPEND seen_serial ${area_tag})
    endif()
    tavrin_unity_sources(test_sources ${test_target} ${TAVRIN_UNITY_TEST_BATCH} ${test_sources})
    add_executable(${test_target} ${test_sources})
    tavrin_unity_include(${test_target})
    tavrin_heavy_target(${test_target})
    target_compile_options(${test_target} PRIVATE ${TAVRIN_TEST_COMPILE_OPTIONS})
    target_include_directories(${test_target} PRIVATE ${dir}/src)
    target_link_libraries(${test_target} PRIVATE ${name} ${support} tavrin_test_main GTest::gtest GTest::gmock)
    if(labels STREQUAL "Concurrency")
      add_dependencies(concurrency_tests ${test_target})
    endif()
    # Tests run from their own folder, so fixtures beside them are found by relative name. Under
    # ThreadSanitizer the end-to-end session tests take up to 110 s when every test runs at once.
    set(test_timeout 120)
    if(TAVRIN_TSAN)
      set(test_timeout 300)
    endif()
    set(processors 1)
    if(area_tag IN_LIST ARG_HEAVY_TEST_AREAS)
      set(processors ${TAVRIN_HEAVY_TEST_PROCESSORS})
      list(APPEND seen_heavy ${area_tag})
    endif()
    gtest_discover_tests(${test_target}
      WORKING_DIRECTORY ${area_dir}
      PROPERTIES LABELS "${labels}" TIMEOUT ${test_timeout} PROCESSORS ${processors} ${environment}
      DISCOVERY_MODE PRE_TEST)
  endforeach()
  foreach(heavy ${ARG_HEAVY_TEST_AREAS})
    if(NOT heavy IN_LIST seen_heavy)
      message(FATAL_ERROR "${name}: HEAVY_TEST_AREAS names '${heavy}', which is no test folder")
    endif()
  endforeach()
  foreach(serial ${ARG_SERIAL_TEST_AREAS})
    if(NOT serial IN_LIST seen_serial)
      message(FATAL_ERROR "${name}: SERIAL_TEST_AREAS names '${serial}', which is no test folder")
    endif()
  endforeach()
endfunction()
