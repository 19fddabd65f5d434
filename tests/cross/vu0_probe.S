# vu0_probe: a Linux program that runs one VU0 macro-mode instruction and exits with status 0.
# scripts/cross.sh runs it under qemu-mipsel to find out whether the emulator can execute the
# vector routines; an emulator without the R5900's vector unit stops it with SIGILL instead.
        .set    noreorder
        .text
        .globl  vu0_probe_start
vu0_probe_start:
        vdiv    $Q, $vf0w, $vf0w        # Q = 1 / 1
        vwaitq
        move    $4, $0
        li      $2, 4001                # exit(0)
        syscall
