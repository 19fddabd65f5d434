#include "app/demo.h"

// The simulated console has no I/O processor to talk to.
void demo_sif_init_rpc(int mode) { (void)mode; }
