#!/usr/bin/env bash
# Makes a stand-in for the console toolchain and SDK in DIR, so that cmake/ps2-toolchain.cmake and
# the console link can be exercised without them: DIR/ee/bin/mips64r5900el-ps2-elf-* run Debian's
# MIPS cross compiler for the R5900 (o32, where the real toolchain uses its own ABI and C library),
# and the runtime the demo links against (DIR/ee/lib: memory fill and copy, double-precision maths,
# the compiler's helpers; DIR/ps2sdk/ee/lib/libkernel.a: SifInitRpc) is do-nothing functions of
# the same names. The programs linked with it are for checking their layout, never for running.
# Usage: tests/cross/standin_ps2dev.sh DIR    (then PS2DEV=DIR PS2SDK=DIR/ps2sdk)
set -euo pipefail
dir=${1:?usage: standin_ps2dev.sh DIR}
mkdir -p "$dir/ee/bin" "$dir/ee/lib" "$dir/ps2sdk/ee/lib"
dir=$(cd "$dir" && pwd)
flags="-march=r5900 -msingle-float -mno-abicalls -fno-pic"

for tool in gcc g++; do
  cat >"$dir/ee/bin/mips64r5900el-ps2-elf-$tool" <<EOF
#!/bin/sh
# Stand-in console compiler: compiles with Debian's MIPS cross compiler for the R5900; links with
# the stand-in runtime only.
for arg in "\$@"; do
  case \$arg in -c | -E | -S) exec mipsel-linux-gnu-$tool $flags "\$@" ;; esac
done
exec mipsel-linux-gnu-$tool $flags -static -nodefaultlibs -L$dir/ee/lib "\$@" -lstandin
EOF
  chmod +x "$dir/ee/bin/mips64r5900el-ps2-elf-$tool"
done
for tool in ar ranlib; do
  ln -sf "$(command -v mipsel-linux-gnu-$tool)" "$dir/ee/bin/mips64r5900el-ps2-elf-$tool"
done

runtime="memset memcpy memmove sin cos tan sqrt sincos __adddf3 __subdf3 __muldf3 __divdf3 __negdf2
  __eqdf2 __nedf2 __ltdf2 __ledf2 __gtdf2 __gedf2 __unorddf2 __extendsfdf2 __truncdfsf2 __fixdfsi
  __fixunsdfsi __floatsidf __floatunsidf __fixsfdi __fixunssfdi __floatdisf __floatundisf"
for name in $runtime; do echo "void $name(void) {}"; done >"$dir/runtime.c"
echo "void SifInitRpc(int mode) { (void)mode; }" >"$dir/kernel.c"
# shellcheck disable=SC2086
mipsel-linux-gnu-gcc $flags -fno-builtin -w -c "$dir/runtime.c" -o "$dir/runtime.o"
# shellcheck disable=SC2086
mipsel-linux-gnu-gcc $flags -c "$dir/kernel.c" -o "$dir/kernel.o"
rm -f "$dir/ee/lib/libstandin.a" "$dir/ee/lib/libm.a" "$dir/ps2sdk/ee/lib/libkernel.a"
mipsel-linux-gnu-ar rcs "$dir/ee/lib/libstandin.a" "$dir/runtime.o"
mipsel-linux-gnu-ar rcs "$dir/ee/lib/libm.a" "$dir/runtime.o"
mipsel-linux-gnu-ar rcs "$dir/ps2sdk/ee/lib/libkernel.a" "$dir/kernel.o"
