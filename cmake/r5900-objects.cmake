# Compiles Kiln for the console's processor, the R5900, with Debian's MIPS cross compiler
# (g++-mipsel-linux-gnu): the library with the console side of the platform seam and the VU0
# vector routines, the console start-up and the demo, as objects and static archives. Nothing is
# linked: Debian's MIPS C library is not built for this processor, and the console's own runtime
# comes with the console toolchain (cmake/ps2-toolchain.cmake).
#
#   cmake -S . -B build/r5900 -DCMAKE_TOOLCHAIN_FILE=cmake/r5900-objects.cmake \
#         -DKILN_SCENEGEN_EXECUTABLE=<kiln_scenegen built for this machine>
#   cmake --build build/r5900
#
# KILN_R5900_ABI selects the calling convention: o32 (the compiler's default) or n32, with 64-bit
# registers for 64-bit integers, the convention of the console toolchain (mips64r5900el-ps2-elf).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mipsel-linux-gnu-gcc)

# The console runs one absolutely-placed program: no position-independent code, small data
# reached from gp (objects of 8 bytes or less, as the MIPS ELF toolchains place them by default).
# The R5900 floating-point unit is single precision only.
set(kiln_r5900_flags "-march=r5900 -msingle-float -mno-abicalls -fno-pic -G8")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KILN_R5900_ABI)
if(KILN_R5900_ABI STREQUAL "n32")
  # Debian ships the MIPS C library's headers without the n32 stub list; for objects only, an
  # empty one does (it only marks functions the C library lacks).
  set(kiln_n32_dir ${CMAKE_BINARY_DIR}/kiln-n32-include)
  if(NOT EXISTS ${kiln_n32_dir}/gnu/stubs-n32_hard.h)
    file(WRITE ${kiln_n32_dir}/gnu/stubs-n32_hard.h "")
  endif()
  string(APPEND kiln_r5900_flags " -mabi=n32 -idirafter ${kiln_n32_dir}")
elseif(KILN_R5900_ABI AND NOT KILN_R5900_ABI STREQUAL "o32")
  message(FATAL_ERROR "KILN_R5900_ABI must be o32 or n32, not '${KILN_R5900_ABI}'")
endif()
set(CMAKE_C_FLAGS_INIT "${kiln_r5900_flags} -ffreestanding")
set(CMAKE_CXX_FLAGS_INIT "${kiln_r5900_flags} -ffreestanding -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "${kiln_r5900_flags}")

# Compiler checks must not try to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/mipsel-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The console side of the seam; nothing of the simulated console, no tests, no tools.
set(KILN_PLATFORM console CACHE STRING "")
set(KILN_CONSOLE_LINK OFF CACHE BOOL "")
set(KILN_BUILD_HOST OFF CACHE BOOL "")
set(KILN_BUILD_TESTS OFF CACHE BOOL "")
set(KILN_BUILD_BENCH OFF CACHE BOOL "")
set(KILN_BUILD_TOOLS OFF CACHE BOOL "")
set(KILN_BUILD_REFERENCE OFF CACHE BOOL "")
