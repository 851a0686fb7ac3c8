; Soak game: every 16 ms tick goes through each group of commands once, making and
; dropping what it uses, so that anything a pass leaks shows as growth over hours.
;   drawing: a new frame, filled and copied into;  text: a line printed into it;
;   sprites: a sprite taken, pointed at the frame, moved, released;
;   sound: tone.wav loaded into a channel, played, stopped, freed;
;   files: an array saved as save data and loaded back, a plain file written and read.
; The title says "soak minute N" after each minute of game time.

.equ minute 1
.equ ticks 2
.equ pic 3
.equ sp 4
.equ ch 5
.equ fh 6
.equ data 7
.equ readback 8
.equ words 9
.equ scr 10
.equ back 11

        push "zelk soak"
        title
        var scr
        push 640
        push 480
        push 32
        push 16
        screen
        set
        var back
        push 640
        push 480
        push 32
        push 0
        frame
        set
        var data
        push 64
        dim
        var minute
        push 0
        set
        var ticks
        push 0
        set

loop:
; drawing
        var pic
        push 320
        push 120
        push 32
        push 0
        frame
        set
        var pic
        push 0
        push 0
        push 320
        push 120
        push 0xFF204060
        full
        var back
        push 0
        push 0
        push 640
        push 480
        push 0xFF000000
        full
; text
        var pic
        push 8
        push 8
        push 20
        push 20
        push 0xFFFFFF
        push 0x0000FF
        push "ソーク：\v{1}分　\v{2}"
        print
; sprites
        var sp
        spget
        set
        var sp
        var pic
        push 0
        push 0
        push 0
        push 0
        spset
        var sp
        push 10
        push 20
        push 0
        push 0
        push 0
        push 2
        pushf 0.0
        spmove
; sound
        var ch
        push "tone.wav"
        push 1
        sndload
        set
        var ch
        push 0
        push 0
        push 0
        push 0
        sndplay
; files: save data and plain bytes
        var fh
        push "soak.dat"
        push 7
        fopen
        set
        var fh
        var data
        fsave
        var fh
        var ticks
        fsave
        var fh
        fclose
        var fh
        push "soak.dat"
        push 6
        fopen
        set
        var fh
        var data
        fload
        var fh
        var readback
        fload
        var fh
        fclose
        var fh
        push "soak.txt"
        push 5
        fopen
        set
        var words
        push "ソーク"
        set
        var fh
        var words
        push 6
        fwrite
        var fh
        fclose
        var fh
        push "soak.txt"
        push 4
        fopen
        set
        var fh
        var readback
        push 6
        fread
        var fh
        fclose

        push 16
        wait

        var ch
        sndstop
        var ch
        sndfree
        var sp
        spreset
        var pic
        killframe

        var ticks
        inc
        pushl loop
        var ticks
        push 3750               ; 3750 ticks of 16 ms: one minute
        lt
        nifgoto
        var ticks
        push 0
        set
        var minute
        inc
        push "soak minute \v{1}"
        title
        pushl loop
        goto
