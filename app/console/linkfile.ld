/*
 * Link layout of the demo as the console's program loader expects it: one program loaded at the
 * user address 0x00100000 and entered at console_start, the first instruction of .text.
 *
 * Symbols for the start-up (crt0.S):
 *   _gp                 small-data base, 0x7FF0 past the start of .sdata so that gp-relative
 *                       offsets reach 32 KiB either side and cover .sdata and .sbss
 *   console_bss_start,  bounds of the zero-initialised data (.sbss then .bss), both 16-byte
 *   console_bss_end     aligned for the start-up's 16-byte stores; the heap starts at the end
 *   console_stack_top,  what the start-up passes to SetupThread for the stack
 *   console_stack_size
 *   console_init_array_start, console_init_array_end
 *                       the static initialisers main runs before anything else
 */
ENTRY(console_start)

console_stack_top = 0x01FEFF00;
console_stack_size = 0xFFFF8000;

SECTIONS
{
    . = 0x00100000;

    .text : {
        KEEP(*(.start))
        *(.text .text.* .gnu.linkonce.t.*)
    }

    .init_array : ALIGN(4) {
        console_init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        console_init_array_end = .;
    }

    .rodata : ALIGN(16) {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
    }

    /* Notes some linkers add (a build identifier) go here, not ahead of the entry. */
    .note : { *(.note.gnu.build-id) *(.note) }

    .eh_frame : { KEEP(*(.eh_frame)) }
    .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }

    .data : ALIGN(16) {
        *(.data .data.* .gnu.linkonce.d.*)
    }

    .sdata : ALIGN(16) {
        _gp = . + 0x7FF0;
        *(.lit8)
        *(.lit4)
        *(.sdata .sdata.* .gnu.linkonce.s.*)
    }

    .sbss (NOLOAD) : ALIGN(16) {
        console_bss_start = .;
        *(.sbss .sbss.* .gnu.linkonce.sb.*)
        *(.scommon)
    }

    .bss (NOLOAD) : ALIGN(16) {
        *(.bss .bss.* .gnu.linkonce.b.*)
        *(COMMON)
        . = ALIGN(16);
        console_bss_end = .;
    }

    /DISCARD/ : {
        *(.comment)
        *(.note.GNU-stack)
    }
}
