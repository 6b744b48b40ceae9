; sample.asm: x86-64 assembler (NASM) for the golden test.
%define SYS_WRITE 1
        bits 64
        global _start

section .data
msg:    db "Hello, world", 10, 0
len     equ $ - msg
mask    dd 0FFh, 0x1F, 1010b

section .text
_start:
        mov     rax, SYS_WRITE      ; system call
        mov     edi, 1
        lea     rsi, [rel msg]
        mov     rdx, len
        syscall
.loop:  dec     ecx
        jnz     .loop
        xor     edi, edi
        mov     eax, 60
        syscall
        add     rsp, -16
        mov     [rbp-8], rax
; GNU as: immediates, negative immediates and displacements
        movl    $0x10, %eax
        addq    $-8, %rsp
        movl    -4(%rbp), %eax
