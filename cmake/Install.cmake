# `cmake --install` puts the static libraries, the public headers (under include/tavrin, reached as
# "<Module>/<Area>/X.h"), a CMake package (find_package(Tavrin), targets Tavrin::<Module>) and a
# pkg-config file (tavrin.pc) under the prefix.
include(CMakePackageConfigHelpers)

install(TARGETS tavrin_boost tavrin_yuv EXPORT TavrinTargets)
install(EXPORT TavrinTargets NAMESPACE Tavrin:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrin)
configure_package_config_file(cmake/TavrinConfig.cmake.in ${PROJECT_BINARY_DIR}/TavrinConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrin)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavrinConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavrinConfig.cmake ${PROJECT_BINARY_DIR}/TavrinConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrin)

# The generated backend and telemetry messages: the Sdk and Protocol libraries link them privately, so a
# static link of those needs them too. Installed as archives of their own (libtavrin<name>.a, not exported:
# their targets name build-tree folders); the package config makes imported targets of them.
function(tavrin_install_archive target name)
  set(installed \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libtavrin${name}.a)
  if(TAVRIN_THIN_ARCHIVES)
    install(CODE "file(MAKE_DIRECTORY \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
      execute_process(COMMAND \${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DTHIN=$<TARGET_FILE:${target}>
      -DARCHIVE=${installed} -P ${PROJECT_SOURCE_DIR}/cmake/WholeArchive.cmake COMMAND_ERROR_IS_FATAL ANY)")
  else()
    install(FILES $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME libtavrin${name}.a)
  endif()
endfunction()
tavrin_install_archive(SdkBackendMessages BackendMessages)
tavrin_install_archive(ProtocolTelemetryMessages TelemetryMessages)

# pkg-config: modules from the top down, then the messages, so a static link resolves every symbol in one
# pass.
get_property(modules GLOBAL PROPERTY TAVRIN_MODULES)
list(REVERSE modules)
set(TAVRIN_PC_LIBS "")
foreach(module ${modules} BackendMessages TelemetryMessages)
  string(APPEND TAVRIN_PC_LIBS " -ltavrin${module}")
endforeach()
file(RELATIVE_PATH TAVRIN_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/tavrin.pc.in ${PROJECT_BINARY_DIR}/tavrin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavrin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Consumers configured and built against a fresh install of this build tree: one of ten lines, and a
# publisher and a subscriber run against the embedded test backend.
if(TAVRIN_BUILD_TESTS)
  add_test(NAME InstalledPackageConsumer
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DWORK_DIR=${PROJECT_BINARY_DIR}/install-test -DCXX=${CMAKE_CXX_COMPILER}
      "-DCXX_FLAGS=${CMAKE_CXX_FLAGS} ${TAVRIN_SANITIZER_FLAGS}" -DBACKEND=$<TARGET_FILE:tavrin-test-backend>
      -DPYTHON=${Python3_EXECUTABLE} -P ${PROJECT_SOURCE_DIR}/cmake/consumer/TestInstall.cmake)
  set_tests_properties(InstalledPackageConsumer PROPERTIES LABELS Build TIMEOUT 300)
endif()
