// sample.go: Go for the golden test.
package main

import (
	"fmt"
	"strings"
)

/* A block
   comment. */
type Shape interface {
	Area() float64
}

type Rect struct{ W, H float64 }

func (r Rect) Area() float64 { return r.W * r.H }

func main() {
	raw := `raw \n string
spanning lines`
	r := 'x'
	n := 0x1F + 0o17 + 1_000 + 3.5e2 + 2i
	shapes := []Shape{Rect{W: 2, H: 3}}
	for i, s := range shapes {
		fmt.Printf("%d: %.2f %v\n", i, s.Area(), r)
	}
	if len(raw) > 0 && n != nil {
		defer fmt.Println(strings.ToUpper("done"))
	}
	go func() { panic(fmt.Errorf("boom")) }()
}
