{ sample.pas: Pascal for the golden test. }
program Sample;

{$MODE OBJFPC}{$H+}

uses SysUtils;

type
  TPoint = record
    X, Y: Integer;
  end;

(* A comment
   over two lines *)
var
  P: TPoint;
  S: String = 'It''s a string';

function Area(const W, H: Double): Double;
begin
  Result := W * H; // line comment
end;

begin
  P.X := $1F; P.Y := %101 + &17;
  if (P.X > 10) and not False then
    WriteLn(S, #13#10, Area(2.5, 1E3):0:2)
  else
    Exit;
end.
