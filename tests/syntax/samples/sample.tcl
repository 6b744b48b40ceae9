#!/usr/bin/env tclsh
# sample.tcl: Tcl for the golden test.
# A comment continued \
  on the next line.
package require Tk 8.6

proc greet {name {times 2}} {
    # a comment inside the body
    for {set i 0} {$i < $times} {incr i} {
        puts "Hello, $name #$i: [string toupper $name]\n"
    }
    return [expr {$times * 0x10 + 1.5e2}]
}

set colours {red green #ff0000}
set msg "it's [llength $colours] colours, ${name}s and $::env(HOME)"; # trailing comment
namespace eval ::app {
    variable count 0
}
if {[catch {greet World} result]} {
    error "failed: $result"
} else {
    button .b -text "Quit" -command exit
    pack .b -side left
}
# A variable named proc before a quoted word: the quote opens a string.
lappend proc "set config \{$config\}"
set after 1
# A quote inside a word is a character of it.
if {[regexp {":\s*[\{\[]} $data]} { set kind json }
set title "after"
