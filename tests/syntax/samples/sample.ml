(* sample.ml: OCaml for the golden test. *)
open Printf

(* A comment (* that nests *) with "a string *)" inside. *)
type shape =
  | Circle of float
  | Rect of { w : float; h : float }

type 'a tree = Leaf | Node of 'a tree * 'a * 'a tree

exception Not_ok of string

let pi = 4.0 *. atan 1.0

let area = function
  | Circle r -> pi *. r *. r
  | Rect { w; h } -> w *. h

let rec depth t = match t with
  | Leaf -> 0
  | Node (l, _, r) -> 1 + max (depth l) (depth r)

module M = struct
  let x' = 0x1F + 0o17 + 0b101 + 1_000
  let c = 'a' and nl = '\n'
end

let () =
  let shapes = [Circle 1.5; Rect { w = 2.; h = 3e-1 }] in
  List.iter (fun s -> printf "area %.2f\n" (area s)) shapes;
  let q = {|quoted "string" \n|} in
  if M.x' > 0 && not false then print_endline q
  else raise (Not_ok "bad");
  let f = ( * ) 2 in
  ignore (f 3)
