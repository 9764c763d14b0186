/*
 * Takes the writes that the inline fast path of Write() cannot: the first one, which finds no
 * buffer yet, and pieces too large for the room left. A full buffer is drained only when another
 * byte needs room, so the last bytes wait for the owner's Flush(); the destructor drains nothing.
 */
#include "io/buffered_writer.h"

#include <algorithm>

namespace folianto {

BufferedWriter::BufferedWriter(size_t buffer_size)
    : buffer_size_(std::max<size_t>(buffer_size, 1)) {}

BufferedWriter::~BufferedWriter() = default;

BufferedWriter::BufferedWriter(BufferedWriter&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      buffer_size_(other.buffer_size_),
      used_(other.used_) {
  other.used_ = 0;
}

void BufferedWriter::Allocate() {
  if (buffer_ == nullptr) buffer_.reset(new char[buffer_size_]);
}

void BufferedWriter::Flush() {
  if (used_ == 0) return;
  // Emptied first: a Drain() that throws leaves no bytes to be drained twice.
  const size_t used = used_;
  used_ = 0;
  Drain(std::string_view(buffer_.get(), used));
}

// With a buffer of 4, "aaaabbbb" drains "aaaa" and leaves "bbbb" waiting.
void BufferedWriter::WriteThrough(std::string_view bytes) {
  while (!bytes.empty()) {
    Allocate();
    if (used_ == buffer_size_) Flush();
    const size_t n = std::min(bytes.size(), buffer_size_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

}  // namespace folianto
