; HELLO.ASM - writes a line to standard output with DosWrite and ends.
;
;   zasm HELLO.ASM
;   zlink HELLO.OBJ, HELLO.EXE, , ZELAPI, HELLO.DEF

        .386
        .model flat, syscall
        include zel.inc

        .data
message db      "Hello from assembler", 13, 10
msglen  equ     $ - message
written dd      0

        .code
start:
        push    offset written
        push    msglen
        push    offset message
        push    HF_STDOUT
        call    DosWrite
        add     esp, 16

        push    0                       ; exit code
        push    EXIT_PROCESS
        call    DosExit
        end     start
