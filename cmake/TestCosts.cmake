# CTest runs the most costly tests first, from the times it keeps in the build tree
# (Testing/Temporary/CTestCostData.txt) after each run. A tree that has not run yet starts from the
# times measured in CI (cmake/test-costs/<tree>.txt: the tests over a second), so that no long test
# is left to start last and hold up the end of its run. A tree's own times replace them after its
# first run.
if(TAVRIN_TSAN)
  set(tavrin_cost_seed ${PROJECT_SOURCE_DIR}/cmake/test-costs/tsan.txt)
else()
  set(tavrin_cost_seed ${PROJECT_SOURCE_DIR}/cmake/test-costs/asan.txt)
endif()
set(tavrin_cost_file ${PROJECT_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
if(EXISTS ${tavrin_cost_seed} AND NOT EXISTS ${tavrin_cost_file})
  configure_file(${tavrin_cost_seed} ${tavrin_cost_file} COPYONLY)
endif()
