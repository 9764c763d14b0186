// RetryOnInterrupt, the one retry of a POSIX call that a signal
// interrupted, for io/'s POSIX files.
#ifndef FOLIANTO_IO_RETRY_POSIX_H_
#define FOLIANTO_IO_RETRY_POSIX_H_

#include <cerrno>

namespace folianto {

// Calls `call` again while it fails with EINTR (a signal came before it
// did anything) and gives its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace folianto

#endif  // FOLIANTO_IO_RETRY_POSIX_H_
