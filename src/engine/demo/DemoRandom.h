#pragma once
// The random numbers of the demo account set: a 64-bit Mersenne twister (its
// sequence is fixed by the C++ standard) with distributions of our own, so
// that one seed gives the same account set with every compiler and library.

#include <cstdint>
#include <random>
#include <vector>

namespace qm::demo {

class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, n), n > 0: rejection of the biased top of the range.
  std::uint64_t below(std::uint64_t n) {
    if (n <= 1) return 0;
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    for (;;) {
      const std::uint64_t v = engine_();
      if (v < limit) return v % n;
    }
  }
  // Uniform in [lo, hi], both included.
  int between(int lo, int hi) {
    return hi <= lo ? lo : lo + int(below(std::uint64_t(hi - lo) + 1));
  }
  // True in `percent` of a hundred cases.
  bool chance(int percent) { return int(below(100)) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[size_t(below(items.size()))];
  }
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[size_t(below(i))]);
  }
  // A seed for a separate stream (one per concern), so that adding draws to
  // one concern does not shift the others.
  std::uint64_t fork() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace qm::demo
