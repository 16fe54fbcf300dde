; VKFREQ.COM: the DOS side of vkboard bridge. A door inside DOSBox calls it
; as it would call vkfreq (VKFREQ U, VKFREQ D /BATCH ...). It cannot start a
; host program, so it sends its command tail, current directory, environment
; and key over an emulated serial port to vkboard bridge on the host, which
; runs vkfreq there; it prints what vkfreq prints as it arrives, and ends
; with exit status 0, as vkfreq does.
;
; The frames (tools/vkboard/bridge/bridge_frame.h holds the same layout):
; "VK", a kind byte, the call number (2 bytes), the payload's length (2
; bytes), the payload. This side sends C (the call) and M (memory bytes the
; bridge asked for); the bridge sends 1 and 2 (output), K (still there), R
; (read memory), E (done) and X (refused, with the reason).
;
; 8086 instructions only, so that every emulator and real DOS run it.

        cpu     8086
        org     100h

PSP_ENVIRONMENT equ 2Ch
PSP_TAIL        equ 80h
BIOS_DATA       equ 40h
BIOS_PORTS      equ 0               ; base addresses of COM1 to COM4
BIOS_TICKS      equ 6Ch             ; 18.2 ticks a second

UART_DATA       equ 0               ; with DLAB set: divisor, low byte
UART_IER        equ 1               ; with DLAB set: divisor, high byte
UART_FCR        equ 2
UART_LCR        equ 3
UART_MCR        equ 4
UART_LSR        equ 5
UART_MSR        equ 6
LSR_DATA_READY  equ 01h
LSR_SEND_EMPTY  equ 20h
MSR_DSR         equ 20h             ; DOSBox drops it when the connection ends

; The bridge says something at least once a second while it works; five
; seconds of silence mean it is gone.
SILENCE_TICKS   equ 91

HEADER_SIZE     equ 7
MAX_TEXT        equ 512
MAX_KEY         equ 64
MAX_RANGES      equ 80
MAX_ENVIRONMENT equ 32768

start:
        cld
        call    choose_port
        call    open_port
        call    read_key
        call    read_directory
        call    measure_environment
        call    send_call

; The bridge's frames until the call ends. Frames of another call (one this
; side gave up on before) are passed over.
next_frame:
        push    ds
        pop     es
        mov     di, header
        mov     cx, HEADER_SIZE
.header:
        call    receive_byte
        stosb
        loop    .header
        cmp     word [header], 'VK'
        jne     garbled
        mov     byte [answered], 1
        mov     cx, [header+5]
        mov     ax, [header+3]
        cmp     ax, [call_number]
        jne     skip_payload
        mov     al, [header+2]
        mov     bx, 1
        cmp     al, '1'
        je      print_output
        mov     bx, 2
        cmp     al, '2'
        je      print_output
        cmp     al, 'K'
        je      skip_payload
        cmp     al, 'R'
        je      send_memory
        cmp     al, 'E'
        je      finish
        cmp     al, 'X'
        je      refused
        jmp     garbled

skip_payload:
        jcxz    next_frame
.byte:
        call    receive_byte
        loop    .byte
        jmp     next_frame

; 1 and 2: vkfreq's standard output and standard error, to DOS handle BX.
print_output:
        call    receive_text
        mov     dx, text
        mov     ah, 40h
        int     21h
        jmp     next_frame

; R: the total count, then ranges of segment, offset and count; the answer
; is one M frame of their bytes, sent as they are read.
send_memory:
        cmp     cx, 2
        jb      garbled
        cmp     cx, 2 + 6 * MAX_RANGES
        ja      garbled
        mov     ax, cx
        sub     ax, 2
        xor     dx, dx
        mov     bx, 6
        div     bx
        or      dx, dx
        jnz     garbled
        mov     [ranges], ax
        call    receive_word
        mov     [payload_length], ax
        mov     al, 'M'
        call    send_header
.range:
        cmp     word [ranges], 0
        je      next_frame
        dec     word [ranges]
        call    receive_word
        mov     es, ax
        call    receive_word
        mov     si, ax
        call    receive_word
        mov     cx, ax
        jcxz    .range
.memory:
        mov     al, [es:si]
        inc     si
        call    send_byte
        loop    .memory
        jmp     .range

; X: the bridge refused the call; its reason follows the prefix.
refused:
        call    receive_text
        push    cx
        mov     si, refused_prefix
        call    write_message
        pop     cx
        mov     bx, 1
        mov     dx, text
        mov     ah, 40h
        int     21h
        mov     si, line_end
        call    write_message
finish:
        mov     ax, 4C00h
        int     21h

; The port: the DOS variable VKFREQ_BRIDGE, COM1 to COM4, else COM2; its
; address from the BIOS, where DOSBox puts the ports it emulates.
choose_port:
        mov     si, bridge_variable
        call    find_variable
        jc      .default
        mov     ax, [es:di]
        and     ax, 0DFDFh          ; letters to upper case
        cmp     ax, 'CO'
        jne     bad_variable
        mov     al, [es:di+2]
        and     al, 0DFh
        cmp     al, 'M'
        jne     bad_variable
        mov     al, [es:di+3]
        cmp     al, '1'
        jb      bad_variable
        cmp     al, '4'
        ja      bad_variable
        cmp     byte [es:di+4], 0
        jne     bad_variable
        mov     [port_digit], al
.default:
        mov     bl, [port_digit]
        sub     bl, '1'
        xor     bh, bh
        shl     bx, 1
        mov     ax, BIOS_DATA
        mov     es, ax
        mov     dx, [es:bx+BIOS_PORTS]
        or      dx, dx
        jz      no_port
        mov     [port], dx
        ret

; 115200 baud, 8 data bits, no parity, one stop bit, no interrupts, DTR and
; RTS on; what an earlier call left unread is dropped.
open_port:
        mov     bx, [port]
        lea     dx, [bx+UART_IER]
        xor     al, al
        out     dx, al
        lea     dx, [bx+UART_LCR]
        mov     al, 80h
        out     dx, al
        lea     dx, [bx+UART_DATA]
        mov     al, 1
        out     dx, al
        lea     dx, [bx+UART_IER]
        xor     al, al
        out     dx, al
        lea     dx, [bx+UART_LCR]
        mov     al, 03h
        out     dx, al
        lea     dx, [bx+UART_FCR]
        mov     al, 07h
        out     dx, al
        lea     dx, [bx+UART_MCR]
        mov     al, 03h
        out     dx, al
.drain:
        lea     dx, [bx+UART_LSR]
        in      al, dx
        test    al, LSR_DATA_READY
        jz      .drained
        lea     dx, [bx+UART_DATA]
        in      al, dx
        jmp     .drain
.drained:
        lea     dx, [bx+UART_MSR]
        in      al, dx
        test    al, MSR_DSR
        jz      dropped
        call    ticks_now
        mov     [call_number], ax
        mov     [last_tick], ax
        ret

; The key: up to 64 bytes of VKFREQ.KEY in the directory of this program
; (DOS puts the program's path after the environment). Memory past the
; program's file is not cleared, so the length starts at 0 here.
read_key:
        mov     byte [key_length], 0
        mov     es, [PSP_ENVIRONMENT]
        xor     di, di
.entry:
        cmp     byte [es:di], 0
        je      .path
.skip:
        inc     di
        cmp     byte [es:di-1], 0
        jne     .skip
        jmp     .entry
.path:
        add     di, 3               ; the final NUL and the count word
        mov     si, di
        mov     di, key_path
        mov     bx, di              ; just past the last separator
        mov     cx, 127 - 11
.copy:
        mov     al, [es:si]
        inc     si
        mov     [di], al
        inc     di
        cmp     al, '\'
        je      .separator
        cmp     al, ':'
        jne     .next
.separator:
        mov     bx, di
.next:
        or      al, al
        loopnz  .copy
        mov     di, bx
        mov     si, key_name
.name:
        lodsb
        mov     [di], al
        inc     di
        or      al, al
        jnz     .name
        mov     dx, key_path
        mov     ax, 3D00h
        int     21h
        jc      .none
        mov     bx, ax
        mov     cx, MAX_KEY
        mov     dx, key
        mov     ah, 3Fh
        int     21h
        jc      .close
        mov     [key_length], al
.close:
        mov     ah, 3Eh
        int     21h
.none:
        ret

; "C:\PCB\NODE1": the current drive, then its current directory.
read_directory:
        mov     ah, 19h
        int     21h
        add     al, 'A'
        mov     [directory], al
        mov     word [directory+1], ':\'
        mov     si, directory+3
        xor     dl, dl
        mov     ah, 47h
        int     21h
        push    ds
        pop     es
        mov     di, directory
        mov     cx, 67
        xor     al, al
        repne   scasb
        mov     ax, di
        sub     ax, directory+1
        mov     [directory_length], al
        ret

; The environment's entries, each with its NUL, without the NUL that ends
; them all.
measure_environment:
        mov     es, [PSP_ENVIRONMENT]
        xor     di, di
.entry:
        cmp     byte [es:di], 0
        je      .done
.skip:
        inc     di
        cmp     byte [es:di-1], 0
        jne     .skip
        cmp     di, MAX_ENVIRONMENT
        jb      .entry
        mov     di, MAX_ENVIRONMENT
.done:
        mov     [environment_length], di
        ret

; C: version 1, the tail, the directory and the key after a byte of length
; each, the environment after 2 bytes of length.
send_call:
        mov     al, [PSP_TAIL]
        cmp     al, 127
        jbe     .tail
        mov     byte [PSP_TAIL], 127
.tail:
        xor     ah, ah
        mov     al, [PSP_TAIL]
        add     al, [directory_length]
        adc     ah, 0
        add     al, [key_length]
        adc     ah, 0
        add     ax, 1 + 1 + 1 + 1 + 2
        add     ax, [environment_length]
        mov     [payload_length], ax
        mov     al, 'C'
        call    send_header
        mov     al, 1
        call    send_byte
        mov     si, PSP_TAIL
        call    send_counted
        mov     si, directory_length
        call    send_counted
        mov     si, key_length
        call    send_counted
        mov     ax, [environment_length]
        call    send_word
        mov     cx, [environment_length]
        mov     es, [PSP_ENVIRONMENT]
        xor     si, si
        jcxz    .sent
.environment:
        mov     al, [es:si]
        inc     si
        call    send_byte
        loop    .environment
.sent:
        ret

; The byte at SI, then as many bytes as it counts (which follow it).
send_counted:
        lodsb
        call    send_byte
        mov     cl, al
        xor     ch, ch
        jcxz    .done
.byte:
        lodsb
        call    send_byte
        loop    .byte
.done:
        ret

; "VK", the kind in AL, this call's number, payload_length.
send_header:
        push    ax
        mov     al, 'V'
        call    send_byte
        mov     al, 'K'
        call    send_byte
        pop     ax
        call    send_byte
        mov     ax, [call_number]
        call    send_word
        mov     ax, [payload_length]
        jmp     send_word

send_word:
        push    ax
        call    send_byte
        pop     ax
        mov     al, ah
        jmp     send_byte

receive_word:
        call    receive_byte
        mov     ah, al
        call    receive_byte
        xchg    al, ah
        ret

; CX bytes (at most 512) into text.
receive_text:
        cmp     cx, MAX_TEXT
        ja      garbled
        mov     di, text
        push    cx
        jcxz    .done
.byte:
        call    receive_byte
        stosb
        loop    .byte
.done:
        pop     cx
        ret

; Sends AL when the line takes it. A dropped connection or five seconds
; without progress end the call.
send_byte:
        push    dx
        push    ax
        call    reset_silence
.wait:
        mov     dx, [cs:port]
        add     dx, UART_LSR
        in      al, dx
        test    al, LSR_SEND_EMPTY
        jnz     .ready
        call    watch_line
        jmp     .wait
.ready:
        pop     ax
        mov     dx, [cs:port]
        out     dx, al
        pop     dx
        ret

; The next byte from the bridge in AL, with the same limits.
receive_byte:
        push    dx
.wait:
        mov     dx, [cs:port]
        add     dx, UART_LSR
        in      al, dx
        test    al, LSR_DATA_READY
        jnz     .ready
        call    watch_line
        jmp     .wait
.ready:
        mov     dx, [cs:port]
        in      al, dx
        call    reset_silence
        pop     dx
        ret

; Ends the call when the connection dropped or the bridge fell silent.
watch_line:
        push    ax
        mov     dx, [cs:port]
        add     dx, UART_MSR
        in      al, dx
        test    al, MSR_DSR
        jz      dropped
        call    ticks_now
        sub     ax, [cs:last_tick]
        jb      .midnight           ; the count starts again at midnight
        cmp     ax, SILENCE_TICKS
        jae     silent
        pop     ax
        ret
.midnight:
        call    reset_silence
        pop     ax
        ret

reset_silence:
        push    ax
        call    ticks_now
        mov     [cs:last_tick], ax
        pop     ax
        ret

ticks_now:
        push    ds
        mov     ax, BIOS_DATA
        mov     ds, ax
        mov     ax, [BIOS_TICKS]
        pop     ds
        ret

; ES:DI past "NAME=" of the variable whose name (with its "=") is at SI;
; carry set when the environment has none.
find_variable:
        mov     es, [PSP_ENVIRONMENT]
        xor     di, di
.entry:
        cmp     byte [es:di], 0
        je      .none
        push    si
.compare:
        lodsb
        or      al, al
        jz      .found
        cmp     al, [es:di]
        jne     .differs
        inc     di
        jmp     .compare
.found:
        pop     si
        clc
        ret
.differs:
        pop     si
.skip:
        inc     di
        cmp     byte [es:di-1], 0
        jne     .skip
        jmp     .entry
.none:
        stc
        ret

; The call ends with one line that says what is wrong and where to look.
no_port:
        mov     si, no_port_message
        jmp     fail
bad_variable:
        mov     si, bad_variable_message
        jmp     fail
dropped:
        mov     si, dropped_message
        jmp     fail
garbled:
        mov     si, garbled_message
        jmp     fail
silent:
        mov     si, no_answer_message
        cmp     byte [cs:answered], 0
        je      fail
        mov     si, silent_message
fail:
        push    cs
        pop     ds
        call    write_message
        mov     si, line_end
        call    write_message
        jmp     finish

; The text at SI, up to its NUL, to standard output; "#" stands for the
; port's digit.
write_message:
        mov     dx, si
.find:
        lodsb
        cmp     al, '#'
        jne     .end
        mov     al, [port_digit]
        mov     [si-1], al
.end:
        or      al, al
        jnz     .find
        mov     cx, si
        sub     cx, dx
        dec     cx
        mov     bx, 1
        mov     ah, 40h
        int     21h
        ret

port_digit      db      '2'
answered        db      0
bridge_variable db      'VKFREQ_BRIDGE=', 0
key_name        db      'VKFREQ.KEY', 0
line_end        db      13, 10, 0
refused_prefix  db      'VKFREQ: vkboard bridge refused: ', 0
no_port_message db      'VKFREQ: DOSBox gives no serial port COM#: see vkboard bridge --help', 0
bad_variable_message \
                db      'VKFREQ: VKFREQ_BRIDGE must be COM1, COM2, COM3 or COM4', 0
no_answer_message \
                db      'VKFREQ: no answer from vkboard bridge on COM#: start it, then DOSBox', 0
dropped_message db      'VKFREQ: no connection to vkboard bridge on COM#: see its log, restart DOSBox', 0
silent_message  db      'VKFREQ: vkboard bridge on COM# fell silent: see its log', 0
garbled_message db      'VKFREQ: vkboard bridge on COM# sent no frame: see its log', 0

        section .bss
port            resw    1
call_number     resw    1
last_tick       resw    1
payload_length  resw    1
environment_length \
                resw    1
ranges          resw    1
header          resb    HEADER_SIZE
directory_length \
                resb    1
directory       resb    68
key_length      resb    1
key             resb    MAX_KEY
key_path        resb    128
text            resb    MAX_TEXT
