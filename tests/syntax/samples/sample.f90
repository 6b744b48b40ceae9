! sample.f90: Fortran (free form) for the golden test.
#include "config.h"
module geometry
  use iso_fortran_env, only: real64
  implicit none
  private
  public :: point, norm

  type :: point
    real(real64) :: x = 0.0_real64, y = 1.5d0
  end type point

contains

  pure function norm(p) result(r)
    type(point), intent(in) :: p
    real(real64) :: r
    r = sqrt(p%x**2 + p%y**2)
  end function norm

  subroutine report(n, ok)
    integer, intent(in) :: n
    logical, intent(out) :: ok
    character(len=*), parameter :: fmt = '(A, I0)'
    ok = n > 0 .and. .not. .false.
    if (n .eq. 1) then
      print fmt, 'It''s one: ', n
    else if (n >= 2) then
      write (*, *) "Many ""items""", n, 1.e-3, .5, 42_8, z'FF'
    end if
    do i = 1, 10
      cycle
    end do
  end subroutine report
end module geometry
