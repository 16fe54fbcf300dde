; DOORMEM.COM: stands in for a door that hands vkfreq the door interface in
; its memory. It loads E:\MEMORY.BIN (the blocks as a door keeps them, with
; word 2 of block 1 naming block 3's paragraph from block 1's) into memory of
; its own, makes that word a segment, and runs D:\VKFREQ.COM with its own
; command tail followed by " IP=" and the segment.

        cpu     8086
        org     100h

BLOCKS_ABOVE    equ 1000h           ; the blocks lie 64 KiB above this program

start:
        mov     ax, cs
        add     ax, BLOCKS_ABOVE
        mov     [blocks], ax
        ; Load the blocks.
        mov     dx, memory_file
        mov     ax, 3D00h
        int     21h
        jc      done
        mov     bx, ax
        push    ds
        mov     ds, [cs:blocks]
        xor     dx, dx
        mov     cx, 0FFF0h
        mov     ah, 3Fh
        int     21h
        pop     ds
        mov     [loaded], ax
        mov     ah, 3Eh
        int     21h
        mov     es, [blocks]
        mov     ax, [blocks]
        add     [es:2], ax
        ; The child's tail: ours, " IP=" and the segment in decimal.
        push    ds
        pop     es
        mov     si, 81h
        mov     di, tail + 1
        mov     cl, [80h]
        xor     ch, ch
        rep     movsb
        mov     si, marker
        mov     cx, 4
        rep     movsb
        mov     ax, [blocks]
        mov     bx, 10
        xor     cx, cx
.digits:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .digits
.put:
        pop     ax
        add     al, '0'
        stosb
        loop    .put
        mov     byte [di], 13
        mov     ax, di
        sub     ax, tail + 1
        mov     [tail], al
        ; Keep this program and the blocks; the rest is the child's.
        mov     bx, [loaded]
        mov     cl, 4
        shr     bx, cl
        add     bx, BLOCKS_ABOVE + 1
        push    cs
        pop     es
        mov     ah, 4Ah
        int     21h
        mov     [parameters+4], cs
        mov     [parameters+8], cs
        mov     [parameters+12], cs
        mov     [saved_stack], sp
        mov     bx, parameters
        mov     dx, stub
        mov     ax, 4B00h
        int     21h
        mov     ax, cs
        mov     ds, ax
        mov     ss, ax
        mov     sp, [cs:saved_stack]
done:
        mov     ax, 4C00h
        int     21h

memory_file     db      'E:\MEMORY.BIN', 0
stub            db      'D:\VKFREQ.COM', 0
marker          db      ' IP='
parameters      dw      0, tail, 0, 5Ch, 0, 6Ch, 0
blocks          dw      0
loaded          dw      0
saved_stack     dw      0
tail            times 130 db 0
