/* sample.h: a C++ header that says so only by what it holds. */
#ifndef SAMPLE_H
#define SAMPLE_H

#include <stddef.h>
#include <vector>

class Widget : public Base {
 public:
  explicit Widget(size_t n) : items_(n) {}
  virtual ~Widget() = default;
 private:
  std::vector<int> items_;
};

#endif
