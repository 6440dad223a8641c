/*
 * Builds ids from a prefix, an underscore and twelve base-36 digits: four from the clock, two from
 * a counter and six random. Time and randomness come from a replaceable source, with a system one
 * as the default. The counter belongs to the process, so changing the source does not reset it.
 */
#include "brisle/model/ids.h"

#include <chrono>
#include <cmath>
#include <random>

namespace brisle::model {

namespace {

class SystemIdSource final : public IdSource {
 public:
  double nowMilliseconds() override {
    using namespace std::chrono;
    return static_cast<double>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
  unsigned long long randomBelow(unsigned long long bound) override {
    // The distribution includes its upper end, hence bound - 1; bound must be at least 1.
    return std::uniform_int_distribution<unsigned long long>(0, bound - 1)(engine_);
  }

 private:
  std::mt19937_64 engine_{std::random_device{}()};
};

SystemIdSource& systemSource() {
  static SystemIdSource source;
  return source;
}

IdSource* activeSource = nullptr;
unsigned idCounter = 0;

constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// `value` in base 36, zero-padded (or cut to its last digits) to `width`.
void appendBase36(std::string& out, unsigned long long value, int width) {
  // Limits width to 16.
  char buffer[16];
  for (int i = width - 1; i >= 0; --i) {
    buffer[i] = DIGITS[value % 36];
    value /= 36;
  }
  out.append(buffer, static_cast<std::size_t>(width));
}

}  // namespace

// Returns the previous source so that a caller can restore it; null selects the system source. The
// pointer is not owned and must stay valid while set.
IdSource* setIdSource(IdSource* source) {
  IdSource* previous = activeSource;
  activeSource = source;
  return previous;
}

std::string newId(std::string_view prefix) {
  IdSource& source = activeSource ? *activeSource : systemSource();
  std::string id(prefix);
  id += '_';
  double now = source.nowMilliseconds();
  // 36^4 ms is about 28 minutes, after which these digits repeat.
  auto millis = static_cast<unsigned long long>(std::fmod(std::fabs(now), 36.0 * 36 * 36 * 36));
  appendBase36(id, millis, 4);
  appendBase36(id, idCounter, 2);
  idCounter = (idCounter + 1) % 1296;
  appendBase36(id, source.randomBelow(36ULL * 36 * 36 * 36 * 36 * 36), 6);
  return id;
}

}  // namespace brisle::model
