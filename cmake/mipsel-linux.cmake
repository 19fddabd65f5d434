# Builds Kiln and its test suite for 32-bit little-endian MIPS Linux with Debian's cross compiler
# (g++-mipsel-linux-gnu), to run under qemu-mipsel: 32-bit pointers and long, and the console's
# byte order. ctest runs every test executable through the emulator.
#
#   cmake -S . -B build/mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/mipsel-linux.cmake \
#         -DGTest_DIR=<GoogleTest built with this toolchain>/lib/cmake/GTest \
#         -DKILN_SCENEGEN_EXECUTABLE=<kiln_scenegen built for this machine>
#
# libpng, SDL2 and OSMesa are not installed for mipsel, so the simulated console is built without
# PNG output (KILN_HOST_PNG=OFF) and the tools and the reference comparison are left out.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)

set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel;-L;/usr/mipsel-linux-gnu)

set(CMAKE_FIND_ROOT_PATH /usr/mipsel-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(KILN_HOST_PNG OFF CACHE BOOL "")
set(KILN_BUILD_BENCH OFF CACHE BOOL "")
set(KILN_BUILD_TOOLS OFF CACHE BOOL "")
set(KILN_BUILD_REFERENCE OFF CACHE BOOL "")
