// replaced_new.h: the global operator new and delete of a test program
// that counts or fails allocations. Include it once in the program, at
// global scope, after the file has defined
//   void* Allocate(std::size_t size);   // null: the request fails
//   void Release(void* p);              // frees what Allocate gave
// (an anonymous namespace will do). Every form of new goes to Allocate,
// the throwing ones throwing std::bad_alloc for a null; every form of
// delete goes to Release.
#pragma once

#include <cstddef>
#include <new>

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
