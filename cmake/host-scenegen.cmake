# A cross build's scene generator: kiln_scenegen built for the build machine, with its own
# compiler, as a separate build of this project at configure time (build-dir/host-scenegen).
# Sets kiln_host_scenegen to the program. A change to the generator's sources configures again.
set(kiln_host_scenegen_dir ${CMAKE_BINARY_DIR}/host-scenegen)
message(STATUS "Building kiln_scenegen for the build machine in ${kiln_host_scenegen_dir}")
# The cross toolchain must not leak into the native build.
set(kiln_host_env ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE --unset=CC --unset=CXX
  --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS)
execute_process(
  COMMAND ${kiln_host_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${kiln_host_scenegen_dir}
    -DCMAKE_BUILD_TYPE=Release -DKILN_BUILD_HOST=OFF -DKILN_BUILD_TESTS=OFF -DKILN_BUILD_BENCH=OFF
    -DKILN_BUILD_TOOLS=OFF -DKILN_BUILD_REFERENCE=OFF
  RESULT_VARIABLE kiln_host_result OUTPUT_QUIET)
if(kiln_host_result EQUAL 0)
  execute_process(
    COMMAND ${kiln_host_env} ${CMAKE_COMMAND} --build ${kiln_host_scenegen_dir} --target kiln_scenegen
      --parallel
    RESULT_VARIABLE kiln_host_result OUTPUT_QUIET)
endif()
if(NOT kiln_host_result EQUAL 0)
  message(FATAL_ERROR "Building kiln_scenegen for the build machine failed (see above); or set "
                      "KILN_SCENEGEN_EXECUTABLE to one")
endif()
set(kiln_host_scenegen ${kiln_host_scenegen_dir}/app/kiln_scenegen)
file(GLOB kiln_host_scenegen_sources ${PROJECT_SOURCE_DIR}/app/scenegen/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kiln_host_scenegen_sources})
