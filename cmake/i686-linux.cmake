# Builds Kiln and its test suite as 32-bit x86 programs (-m32) that run on the x86-64 build
# machine: 32-bit pointers and long. Needs Debian's 32-bit development packages (lib32stdc++-12-dev,
# libc6-dev-i386, lib32gcc-12-dev) but not g++-multilib, which cannot be installed alongside the
# MIPS cross compiler.
#
#   cmake -S . -B build/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake \
#         -DGTest_DIR=<GoogleTest built with this toolchain>/lib/cmake/GTest
#
# The routines promise single-precision rounding, so floating point goes through SSE, not the
# x87 unit's wider registers. No 32-bit libpng, SDL2 or OSMesa: no PNG output, tools or reference.
# Without g++-multilib nothing provides /usr/include/asm for 32-bit builds; the x86-64 kernel
# headers cover both (they select by __i386__), so a directory with that one link is searched last.
set(kiln_m32_asm_dir ${CMAKE_BINARY_DIR}/kiln-m32-include)
if(NOT EXISTS ${kiln_m32_asm_dir}/asm AND EXISTS /usr/include/x86_64-linux-gnu/asm)
  file(MAKE_DIRECTORY ${kiln_m32_asm_dir})
  file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm ${kiln_m32_asm_dir}/asm SYMBOLIC)
endif()
set(kiln_m32_flags "-m32 -msse2 -mfpmath=sse -idirafter ${kiln_m32_asm_dir}")
set(CMAKE_C_FLAGS_INIT "${kiln_m32_flags}")
set(CMAKE_CXX_FLAGS_INIT "${kiln_m32_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

set(KILN_HOST_PNG OFF CACHE BOOL "")
set(KILN_BUILD_BENCH OFF CACHE BOOL "")
set(KILN_BUILD_TOOLS OFF CACHE BOOL "")
set(KILN_BUILD_REFERENCE OFF CACHE BOOL "")
