// sample.cpp: C++ for the golden test.
#include <vector>
#include <string>

namespace demo {

template <typename T>
class Box final {
 public:
  explicit Box(T value) noexcept : value_(std::move(value)) {}
  [[nodiscard]] const T& get() const { return value_; }
  virtual ~Box() = default;
 private:
  T value_;
};

constexpr auto kRaw = R"sql(SELECT "x" FROM t; -- )" still raw)sql";
constexpr auto kMulti = R"(first
second line)";
constexpr long long kBig = 1'000'000LL;

}  // namespace demo

int main() {
  std::vector<std::string> words{"one", u8"two", L"three"};
  auto f = [&](int x) -> bool { return x > 0 && !words.empty(); };
  if (f(42)) { static_cast<void>(sizeof(kBig)); }
  return nullptr == nullptr ? 0 : 1;
}
