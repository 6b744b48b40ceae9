// sample.fs: F# for the golden test.
module Sample

open System

(* A block comment
   over lines. *)
/// Documentation comment.
[<Literal>]
let Limit = 0x1F

type Shape =
    | Circle of radius: float
    | Rect of w: float * h: float

type Counter() =
    let mutable count = 0
    member this.Increment(step: int) = count <- count + step
    member _.Count = count

let area shape =
    match shape with
    | Circle r -> Math.PI * r * r
    | Rect (w, h) -> w * h

let identity<'T> (x: 'T) : 'T = x

let rec fib n = if n < 2 then n else fib (n - 1) + fib (n - 2)

#if DEBUG
let mode = "debug"
#else
let mode = "release"
#endif

[<EntryPoint>]
let main argv =
    let name = "F#"
    printfn "Hello, %s! %d\n" name (fib 10)
    let text = $"Interpolated {name} and {area (Circle 1.5):F2}"
    let path = @"C:\temp\""file"""
    let raw = """triple "quoted" text"""
    let c = 'x'
    let big = 1_000L + int64 2.5e3
    let result = async { let! x = async { return 1 } in return x }
    let xs = [ 1 .. 10 ] |> List.filter (fun x -> x % 2 = 0)
    printfn "%A %A %s %s %c" xs None text path c
    0
