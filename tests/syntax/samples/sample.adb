-- sample.adb: Ada for the golden test.
with Ada.Text_IO; use Ada.Text_IO;

procedure Sample is
   type Color is (Red, Green, Blue);
   subtype Small is Integer range 0 .. 16#FF#;

   Count : Natural := 1_000;
   Ratio : constant Float := 3.5E-2;
   Mask  : constant := 2#1010_1010#;
   C     : Character := 'x';
   Name  : String := "Say ""hi""";

   function Twice (X : Integer) return Integer is
   begin
      return X * 2;
   end Twice;

   package Counters is
      procedure Bump;
   end Counters;

   package body Counters is
      procedure Bump is
      begin
         Count := Count + 1;
      end Bump;
   end Counters;
begin
   for I in 1 .. 10 loop
      if I mod 2 = 0 and then I /= 4 then
         Put_Line (Integer'Image (Twice (I)) & Name);
      end if;
   end loop;
   Put_Line (Character'Val (65) & C & Color'Image (Red));
   pragma Assert (Count > 0);
   NULL;
exception
   when Constraint_Error => Put_Line ("error"); -- TODO: more
end Sample;
