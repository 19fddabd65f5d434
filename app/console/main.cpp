// The demo's main on the console: reached from the start-up (crt0.S) once the kernel has set up
// the thread, the heap and the caches. It never returns.
#include "app/demo.h"

// Static initialisers, gathered by the linker script. The program registers none of its own; the
// table holds whatever the runtime library brings.
extern "C" {
extern void (*const console_init_array_start[])();
extern void (*const console_init_array_end[])();
}

namespace {

void console_run_static_initialisers()
{
    for (void (*const *init)() = console_init_array_start; init != console_init_array_end; ++init)
        (*init)();
}

} // namespace

int main(int argc, char **argv)
{
    // No arguments are used; the kernel passes what the loader was given.
    (void)argc;
    (void)argv;
    console_run_static_initialisers();
    demo_setup_context();
    demo_init_gl();
    // Each frame ends with a buffer swap that waits for the vertical sync: one frame per sync at most.
    for (;;)
        demo_draw_frame();
}
