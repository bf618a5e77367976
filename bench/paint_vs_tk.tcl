# Tk's photo image doing the paint benchmark's work: 10,000 dabs of a 10 × 10 block put into a
# 2000 × 2000 photo along the same zigzag, and a fill of the whole photo by put and by copy.
# Run: wish8.6 bench/paint_vs_tk.tcl (prints milliseconds).
package require Tk
image create photo canvas -width 2000 -height 2000
canvas put white -to 0 0 2000 2000
image create photo dab -width 10 -height 10
dab put blue -to 0 0 10 10
set start [clock milliseconds]
for {set i 0} {$i < 10000} {incr i} {
    set row [expr {$i / 1800}]
    set column [expr {$i % 1800}]
    set x [expr {100 + (($row & 1) ? 1799 - $column : $column) - 5}]
    set y [expr {100 + $row * 40 - 5}]
    canvas copy dab -to $x $y
}
puts "tk dabs (copy): [expr {[clock milliseconds] - $start}] ms"
set start [clock milliseconds]
canvas put blue -to 0 0 2000 2000
puts "tk fill (put): [expr {[clock milliseconds] - $start}] ms"
image create photo full -width 2000 -height 2000
full put red -to 0 0 2000 2000
set start [clock milliseconds]
canvas copy full
puts "tk fill (copy): [expr {[clock milliseconds] - $start}] ms"
exit
