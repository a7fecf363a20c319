// The CPU time of the calling thread as a std::chrono clock: the work a benchmark
// times itself, which other programs on a loaded machine do not stretch as they
// stretch the wall clock.
#pragma once

#include <chrono>
#include <ctime>

namespace bench {

struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration((rep)ts.tv_sec * 1000000000 + ts.tv_nsec));
  }
};

}  // namespace bench
