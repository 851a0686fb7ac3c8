; zelk demo: a sky, a dusk scene revealed through a radial wipe (a masked sprite),
; bouncing balls with alpha (one of them scaled and spinning) and a pointer that
; follows the mouse, and a text window with Japanese lines (smooth and outlined) and
; one vertical line.  A click turns the wipe round, Space pauses the balls, a click on
; a ball sends it the other way, F opens the font dialog.  Closing the window ends the
; demo.

.equ result 1
.equ sky 10             ; frames
.equ dusk 11
.equ wipe 12
.equ ballpic 13
.equ pointerpic 14
.equ bg 20              ; sprites
.equ reveal 21
.equ pointer 22
.equ base 23            ; wipe position, -255 (all sky) to 64 (all dusk)
.equ step 24            ; wipe speed and direction
.equ i 25
.equ hit 26
.equ bx 30              ; balls: position, velocity, sprite
.equ by 31
.equ vx 32
.equ vy 33
.equ ball 34
.equ paused 35
.equ spaceWas 36
.equ clickWas 37
.equ angle 38
.equ key 39
.equ click 40
.equ textwin 41         ; text window frames and sprites
.equ tatewin 42
.equ textsp 43
.equ tatesp 44
.equ fkey 45
.equ fWas 46

        push "zelk demo"
        title
        var result
        push 640
        push 480
        push 32
        push 16
        screen
        set

; pictures: two backgrounds from the archive "pic", the rest loose in "art"
        var sky
        push -1
        push 0
        push 0
        push "pic\\sky"
        push 1                  ; m1 = m2 = 1: opaque, drawn as stored
        push 1
        push 0
        bmpload
        set
        var dusk
        push -1
        push 0
        push 0
        push "pic\\dusk"
        push 1
        push 1
        push 0
        bmpload
        set
        var wipe
        push -1
        push 0
        push 0
        push "art\\wipe"
        push 1
        push 1
        push 0
        bmpload
        set
        var ballpic
        push -1
        push 0
        push 0
        push "art\\ball"
        push 0                  ; m1 = m2 = 0: the frame keeps its alpha
        push 0
        push 0
        bmpload
        set
        var pointerpic
        push -1
        push 0
        push 0
        push "art\\pointer"
        push 0
        push 0
        push 0
        bmpload
        set

; state of the main loop
        var paused
        push 0
        set
        var spaceWas
        push 0
        set
        var clickWas
        push 0
        set
        var angle
        pushf 0.0
        set

; background sprite (priority 0)
        var bg
        spget
        set
        var bg
        var sky
        push 0
        push 0
        push 0
        push 0
        spset
        var bg
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        pushf 0.0
        spmove

; the dusk scene over it, masked by the radial wipe (priority 1)
        var base
        push -255
        set
        var step
        push 3
        set
        var reveal
        spget
        set
        var reveal
        var dusk
        push 0
        push 0
        push 0
        push 0
        spset
        var reveal
        var wipe
        var base
        push 0
        push 4
        spatr
        var reveal
        push 0
        push 0
        push 0
        push 0
        push 0
        push 1
        pushf 0.0
        spmove

; three balls (priority 5); the third one is drawn larger and spins
        var bx
        push 3
        dim
        var by
        push 3
        dim
        var vx
        push 3
        dim
        var vy
        push 3
        dim
        var ball
        push 3
        dim
        var i
        push 0
        set
balls:
        var i
        var ball
        spget
        set                     ; ball[i] = spget
        var i
        var ball
        var ballpic
        push 0
        push 0
        push 0
        push 0
        spset
        var i
        var bx
        var i
        push 180
        mul
        push 100
        add
        set                     ; bx[i] = 100 + 180 i
        var i
        var by
        var i
        push 90
        mul
        push 60
        add
        set                     ; by[i] = 60 + 90 i
        var i
        var vx
        var i
        push 3
        add
        set                     ; vx[i] = 3 + i
        var i
        var vy
        var i
        push 2
        add
        set                     ; vy[i] = 2 + i
        var i
        inc
        pushl balls
        var i
        push 3
        lt
        nifgoto

        var pointer
        spget
        set
        var pointer
        var pointerpic
        push 0
        push 0
        push 0
        push 0
        spset
        var pointer
        push 0
        push 0
        push 0
        push 0
        push 0
        push 10
        pushf 0.0
        spmove

; the text window (priority 8): three lines across, one line down
        var textwin
        push 600
        push 112
        push 32
        push 0
        frame
        set
        var tatewin
        push 40
        push 296
        push 32
        push 0
        frame
        set
        call drawtexts
        var textsp
        spget
        set
        var textsp
        var textwin
        push 0
        push 0
        push 0
        push 0
        spset
        var textsp
        push 0
        push 20
        push 352
        push 0
        push 0
        push 8
        pushf 0.0
        spmove
        var tatesp
        spget
        set
        var tatesp
        var tatewin
        push 0
        push 0
        push 0
        push 0
        spset
        var tatesp
        push 0
        push 540
        push 24
        push 0
        push 0
        push 8
        pushf 0.0
        spmove
        var fWas
        push 0
        set

; ---------------------------------------------------------------------------
; one tick every 16 ms
loop:
; a click (left button going down) turns the wipe round
        var click
        push 2
        mouse
        set
        pushl noclick
        var click
        var clickWas
        gt
        ifgoto
        var step
        var step
        neg
        set
        ; a click on a ball also sends that ball the other way
        var hit
        push -1                 ; every sprite
        push 0
        mouse                   ; x
        push 1
        mouse                   ; y
        sphit
        set
        var i
        push 0
        set
hits:   pushl nothit
        var i
        var ball
        var hit
        ne
        ifgoto
        var i
        var vx
        var i
        var vx
        neg
        set
nothit: var i
        inc
        pushl hits
        var i
        push 3
        lt
        nifgoto
noclick:
        var clickWas
        var click
        set

; Space (held now, not before) pauses or resumes the balls
        var key
        push 0x120              ; input 256 + VK_SPACE
        input
        set
        pushl nokey
        var key
        var spaceWas
        gt
        ifgoto
        var paused
        push 1
        var paused
        sub
        set
nokey:  var spaceWas
        var key
        set

; F (held now, not before) opens the font dialog and draws the texts again
        var fkey
        push 0x146              ; input 256 + 'F'
        input
        set
        pushl nofont
        var fkey
        var fWas
        gt
        ifgoto
        fontdialog
        call drawtexts
nofont: var fWas
        var fkey
        set

; the wipe
        var base
        var step
        addset
        pushl wipelow
        var base
        push -255
        lt
        ifgoto
        var base
        push -255
        set
wipelow:
        pushl wipehigh
        var base
        push 64
        gt
        ifgoto
        var base
        push 64
        set
wipehigh:
        var reveal
        var wipe
        var base
        push 0
        push 4
        spatr

; the balls
        pushl moved
        var paused
        push 0
        eq
        ifgoto                  ; paused: skip
        var i
        push 0
        set
move:   var i
        var bx
        var i
        var vx
        addset                  ; bx[i] += vx[i]
        var i
        var by
        var i
        var vy
        addset                  ; by[i] += vy[i]
        pushl inx
        var i
        var bx
        push 0
        lt
        var i
        var bx
        push 576
        gt
        lor
        ifgoto
        var i
        var vx
        var i
        var vx
        neg
        set                     ; bounce left and right
inx:    pushl iny
        var i
        var by
        push 0
        lt
        var i
        var by
        push 416
        gt
        lor
        ifgoto
        var i
        var vy
        var i
        var vy
        neg
        set                     ; bounce top and bottom
iny:    var i
        inc
        pushl move
        var i
        push 3
        lt
        nifgoto
        var angle
        pushf 0.05
        addset
moved:
        push 0
        var ball
        push 0
        push 0
        var bx
        push 0
        var by
        push 0
        push 0
        push 5
        pushf 0.0
        spmove
        push 1
        var ball
        push 0
        push 1
        var bx
        push 1
        var by
        push 0
        push 0
        push 5
        pushf 0.0
        spmove
        push 2
        var ball
        push 0
        push 2
        var bx
        push 2
        var by
        push 96                 ; drawn at 96 x 96: scaled and rotated
        push 96
        push 5
        var angle
        spmove

; the pointer follows the mouse
        var pointer
        push 0
        mouse
        push 1
        mouse
        spmove2

        push 16
        wait
        pushl loop
        goto1

; ---------------------------------------------------------------------------
; the texts, in the selected face: a smooth line blended with the window, an
; outlined line (black outline), the face's name, and a vertical line
drawtexts:
        var textwin
        push 0
        push 0
        push 600
        push 112
        push 0xFF182848
        full
        var textwin
        push 0
        push 0
        push 600
        push 2
        push 0xFF8090C0
        full
        var textwin
        push 12
        push 10
        push 22
        push 22
        push 0xFFFFFF
        push 0x0000FF           ; smooth, blended with the window
        push "ホザメルへようこそ。これは zelk のデモです。"
        print
        var textwin
        push 12
        push 42
        push 22
        push 22
        push 0xFFE080
        push 0x000000           ; outlined in black
        push "クリックでワイプ反転、スペースで一時停止。"
        print
        var textwin
        push 12
        push 76
        push 20
        push 20
        push 0xA0C8FF
        push 0x0000FF
        fontname                ; taken by the template's \p
        push "フォント：\p　（Ｆキーで選び直し）"
        print
        var tatewin
        push 0
        push 0
        push 40
        push 296
        push 0xFF182848
        full
        var tatewin
        push 8
        push 4
        push 24
        push -24                ; vertical
        push 0xFFFFFF
        push 0x0000FF
        push "縦書きの行もこの通り。"
        print
        return
