# tavrin_add_module(<Name> [DEPS targets...])
# One static library per module: every .cpp under src/ (new classes need no CMake edit),
# public headers under include/, and one GoogleTest executable per folder under test/.
# test/Support holds helpers shared by the module's tests (a library, not a test executable);
# test/Data holds fixtures.
function(tavrin_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  add_library(${name} STATIC ${sources})
  add_library(tavrin::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${dir}/include ${dir}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(TAVRIN_BUILD_TESTS AND IS_DIRECTORY ${dir}/test)
    set(support)
    file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${dir}/test/Support/*.cpp)
    if(support_sources)
      set(support ${name}TestSupport)
      add_library(${support} STATIC ${support_sources})
      target_include_directories(${support} PUBLIC ${dir}/test)
      target_link_libraries(${support} PUBLIC ${name} GTest::gtest GTest::gmock)
    endif()
    file(GLOB areas LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/test/*)
    foreach(area_dir ${areas})
      get_filename_component(area ${area_dir} NAME)
      if(NOT IS_DIRECTORY ${area_dir} OR area STREQUAL "Support" OR area STREQUAL "Data")
        continue()
      endif()
      file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${area_dir}/*.cpp)
      if(NOT test_sources)
        continue()
      endif()
      set(test_target ${name}${area}Tests)
      # One label per test (gtest_discover_tests cannot pass a list): the module, or Concurrency
      # for the areas that the ThreadSanitizer run takes.
      set(labels ${name})
      if(area IN_LIST TAVRIN_CONCURRENCY_AREAS)
        set(labels Concurrency)
        add_dependencies(concurrency_tests ${test_target})
      endif()
      add_executable(${test_target} ${test_sources} ${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp)
      target_include_directories(${test_target} PRIVATE ${dir}/test)
      target_link_libraries(${test_target} PRIVATE ${name} ${support} GTest::gtest GTest::gmock)
      # Tests run from their own folder, so fixtures beside them are found by relative name.
      gtest_discover_tests(${test_target}
        WORKING_DIRECTORY ${area_dir}
        PROPERTIES LABELS "${labels}" TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
    endforeach()
  endif()
endfunction()
