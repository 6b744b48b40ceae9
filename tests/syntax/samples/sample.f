C     sample.f: Fortran (fixed form) for the golden test.
c     A comment line in lower case.
*     A comment line with a star.
      PROGRAM MAIN
      INTEGER I, N
      DOUBLE PRECISION X
      PARAMETER (N = 10)
      X = 1.0D0
      DO 10 I = 1, N
         X = X * 2.5D-1
   10 CONTINUE
      IF (X .GT. 0.5) THEN
         WRITE (*, 100) 'VALUE', X
      ENDIF
  100 FORMAT (A, F10.4)
      CALL SUB(I)
      END
CCCCCC A comment of the old kind.
C     Free-form statements from column 1 stay code:
call sub(1)
contains
