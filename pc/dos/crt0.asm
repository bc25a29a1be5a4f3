; Entry of a .COM program built from C++ for real mode, and the software-interrupt
; gateway of the PC interface.
;
; The compiler's code runs in 16-bit real mode with 32-bit operands and addresses
; (near calls push a 32-bit return address and return with o32 ret; arguments are
; 32-bit stack slots). CS = DS = ES = SS = the program's segment throughout.

BITS 16
CPU 386

extern dos_main
extern __bss_start, __bss_end, __init_array_start, __init_array_end

; FPU control word: all exceptions masked, 53-bit precision, round to nearest, so that
; every product and sum rounds as an IEEE double does.
FPU_CONTROL equ 0x027F
; The whole 64 KB segment is the program's: image, data and stack.
SEGMENT_PARAGRAPHS equ 0x1000

section .text.start progbits alloc exec nowrite align=1
global _start
_start:
    cld
    ; PSP word 2: the first paragraph past the memory DOS gave us.
    mov ax, [2]
    mov bx, cs
    sub ax, bx
    cmp ax, SEGMENT_PARAGRAPHS
    jb .no_memory

    mov di, __bss_start
    mov cx, __bss_end
    sub cx, di
    xor al, al
    rep stosb

    ; DOS set SP to FFFEh; the compiled code addresses the stack through ESP.
    mov esp, 0xFFF0

    fninit
    fldcw [fpu_control]

    mov esi, __init_array_start
.constructor:
    cmp esi, __init_array_end
    jae .run
    call dword [esi]
    add esi, 4
    jmp .constructor

.run:
    call dword dos_main
    mov ah, 0x4C
    int 0x21

.no_memory:
    mov dx, no_memory_text
    mov ah, 0x09
    int 0x21
    mov ax, 0x4C01
    int 0x21

section .text
; uint16_t pc_dos_interrupt(uint32_t vector, Regs* r, SegRegs* s)
;   Regs:    ax bx cx dx si di flags   (words at 0, 2, ... 12)
;   SegRegs: es cs ss ds               (words at 0, 2, 4, 6)
; The handler is called through the interrupt table as INT would: FLAGS pushed, then
; interrupts off, then a far call; it returns with IRET or RETF 2.
global pc_dos_interrupt
pc_dos_interrupt:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    push ds
    push es

    movzx ebx, byte [ebp+8]
    xor ax, ax
    mov fs, ax
    mov eax, [fs:ebx*4]
    mov [handler], eax
    mov [saved_ebp], ebp

    mov esi, [ebp+12]
    mov edi, [ebp+16]
    mov es, [edi+0]
    push word [edi+6]
    mov ax, [esi+0]
    mov bx, [esi+2]
    mov cx, [esi+4]
    mov dx, [esi+6]
    mov di, [esi+10]
    mov si, [esi+8]
    pop ds

    pushf
    cli
    call far [cs:handler]

    pushf
    push ds
    push si
    mov si, ss
    mov ds, si
    mov ebp, [saved_ebp]
    mov esi, [ebp+12]
    mov [esi+0], ax
    mov [esi+2], bx
    mov [esi+4], cx
    mov [esi+6], dx
    mov [esi+10], di
    pop word [esi+8]
    mov edi, [ebp+16]
    pop word [edi+6]
    mov [edi+0], es
    mov [edi+2], cs
    mov [edi+4], ss
    pop ax
    mov [esi+12], ax
    movzx eax, ax

    pop es
    pop ds
    pop edi
    pop esi
    pop ebx
    pop ebp
    cld
    o32 ret

section .note.GNU-stack noalloc noexec nowrite progbits

section .rodata
fpu_control: dw FPU_CONTROL
no_memory_text: db "Not enough memory", 13, 10, "$"

section .bss
handler: resd 1
saved_ebp: resd 1
