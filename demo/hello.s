; A first script: counts to 10, one tick at a time, shows the result and ends.
        push "zelk: hello"
        title                   ; set the window title
        var 1
        push 0
        set                     ; r1 = 0
loop:   var 1
        inc                     ; r1++
        push 16
        wait                    ; one tick
        pushl loop
        var 1
        push 10
        lt
        nifgoto                 ; while r1 < 10
        push -1                 ; frame -1: a message box
        push 0                  ; x, y, width, height, colour, style: unused here
        push 0
        push 0
        push 0
        push 0
        push 0
        push "counted to \v{1}"
        print
        end
