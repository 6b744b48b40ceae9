#!/usr/bin/env julia
# sample.jl: Julia for the golden test.
#= A block comment
   #= nested =# still a comment
=#
module Shapes

export area, Circle

abstract type Shape end

mutable struct Circle <: Shape
    r::Float64
end

"""
    area(s)

Area of `s`; doc string with $(1 + 2) interpolated.
"""
function area(c::Circle)::Float64
    return pi * c.r^2
end

area(s::Shape) = error("no area for $(typeof(s)) in \"$s\"")

const LIMITS = Dict(:low => 0x10, :high => 1_000, :step => 2.5e-3, :z => 3im)
v = [1.0, 2.0]'
c = 'x'; nl = '\n'
re = r"^\d+(\.\d*)?$"
@assert length(v) == 2 "bad length"
for (k, x) in LIMITS
    x isa Integer && println("$k => ", x, ' ', nothing)
end
cmd = `ls $dir`
end # module
