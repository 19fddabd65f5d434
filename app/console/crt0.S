# Console start-up: from the loader's jump to main, and the way out should main ever return.
#
# The loader jumps to console_start with one pointer in a0 (0 when it passes none). Kernel calls
# take their number in v1 and their arguments in a0..a3, a fifth in $8; results come back in v0.
# Registers are named by number so that the file assembles the same for o32 and n32.
#
# Built without position-independent code: la and jal are absolute, and the linker script
# (linkfile.ld) supplies the addresses named here.

        .set    noreorder

        .section .start, "ax", @progbits
        .align  3
        .globl  console_start
        .ent    console_start
console_start:
        # 1. Keep the loader's pointer outside the zero-initialised data, which step 2 wipes.
        la      $8, console_loader_arg
        sw      $4, 0($8)

        # 2. Zero the zero-initialised data, 16 bytes a store; the linker script aligns both ends.
        #    The loop's branch keeps a nop in its delay slot: the R5900 can misexecute a loop of
        #    six instructions or fewer whose closing branch has a real instruction there.
        la      $8, console_bss_start
        la      $9, console_bss_end
        beq     $8, $9, 2f
        nop
1:      sq      $0, 0($8)
        addiu   $8, $8, 16
        sltu    $10, $8, $9
        bne     $10, $0, 1b
        nop
2:
        # 3. SetupThread(small-data base, stack top, stack-size word, argument area, exit
        #    routine). The kernel fills the argument area and returns the stack pointer.
        la      $gp, _gp
        move    $4, $gp
        la      $5, console_stack_top
        la      $6, console_stack_size
        la      $7, console_args
        la      $8, console_exit
        li      $3, 0x3C
        syscall
        move    $29, $2

        # 4. SetupHeap(end of the zero-initialised data, 12 MiB).
        la      $4, console_bss_end
        li      $5, 0xC00000
        li      $3, 0x3D
        syscall

        # 5. FlushCache(0): write back the data cache.
        move    $4, $0
        li      $3, 0x64
        syscall

        # 6. Interrupts on.
        ei

        # 7. main(argc, argv): the count, then the pointers that follow it. The 16 bytes below the
        #    stack pointer are the argument save area an o32 callee may use.
        la      $8, console_args
        lw      $4, 0($8)
        addiu   $5, $8, 4
        jal     main
        addiu   $29, $29, -16

        # 8. main never returns; if it did, end the way the thread's exit routine does.
        j       console_exit
        nop
        .end    console_start

# Exit routine: tell the loader we are done (signal the semaphore whose identifier is the first
# word of the block it passed, if it passed one), then end the thread.
        .globl  console_exit
        .ent    console_exit
console_exit:
        la      $8, console_loader_arg
        lw      $8, 0($8)
        beq     $8, $0, 1f
        nop
        lw      $4, 0($8)
        li      $3, 0x42                # SignalSema
        syscall
1:      li      $3, 0x23                # ExitThread
        syscall
2:      b       2b
        nop
        .end    console_exit

        .data
        .align  2
        .globl  console_loader_arg
console_loader_arg:
        .word   0

# Filled by the kernel in step 3, after the zero fill: the argument count, up to 16 argument
# pointers, and room for the strings they point to.
        .bss
        .align  4
        .globl  console_args
console_args:
        .space  4 + 16 * 4 + 256
