# Compiles Kiln for the console's processor, the R5900, with Debian's MIPS cross compiler
# (g++-mipsel-linux-gnu): the library with the console side of the platform seam and the VU0
# vector routines, the console start-up and the demo, as objects and static archives. Nothing is
# linked: Debian's MIPS C library is not built for this processor, and the console's own runtime
# comes with the console toolchain (cmake/ps2-toolchain.cmake).
#
#   cmake -S . -B build/r5900 -DCMAKE_TOOLCHAIN_FILE=cmake/r5900-objects.cmake \
#         -DKILN_SCENEGEN_EXECUTABLE=<kiln_scenegen built for this machine>
#   cmake --build build/r5900
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mipsel-linux-gnu-gcc)

# The console runs one absolutely-placed program: no position-independent code, small data
# reached from gp (objects of 8 bytes or less, as the MIPS ELF toolchains place them by default).
# The R5900 floating-point unit is single precision only.
set(kiln_r5900_flags "-march=r5900 -msingle-float -mno-abicalls -fno-pic -G8")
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
