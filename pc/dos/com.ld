/* A .COM image: one 64 KB segment, loaded by DOS at offset 100h behind the PSP.
   Code first (the entry stub at its very start), then read-only data, the table of
   static constructors, data, and the zeroed .bss, which is not in the file. What is
   left of the segment above .bss is the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_RESERVE = 0x2000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .init_array : ALIGN(4) {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : ALIGN(4) {
    *(.data .data.*)
  }
  __image_end = .;
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors)
  }
}

ASSERT(__bss_end + STACK_RESERVE <= 0xFFF0, "the program does not fit in its 64 KB segment with a stack of 8 KB")
