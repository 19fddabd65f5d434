// The remote-call set-up on the console: the kernel library's SifInitRpc, linked from the console
// toolchain's kernel library.
#include "app/demo.h"

extern "C" void SifInitRpc(int mode);

void demo_sif_init_rpc(int mode) { SifInitRpc(mode); }
