// The write path shared by the files the program forms: bytes gathered in a
// fixed buffer and handed on in pieces of at most the buffer's size.
#ifndef FOLIANTO_IO_BUFFERED_WRITER_H_
#define FOLIANTO_IO_BUFFERED_WRITER_H_

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace folianto {

// A writer that gathers bytes in a buffer of `buffer_size` bytes, allocated
// by the first write, and passes them to Drain() whenever the buffer is
// full and when the owner flushes. Drain() sees the bytes in the order they
// were written, never more than `buffer_size` at once.
class BufferedWriter {
 public:
  void Write(std::string_view bytes) {
    if (buffer_ != nullptr && bytes.size() <= buffer_size_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteThrough(bytes);
    }
  }
  // Writes `line` followed by CR LF.
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
  // Writes `size` bytes that `fill(char* bytes)` puts in place, straight
  // into the buffer where they fit, for writers that form many small pieces.
  template <typename Fill>
  void WriteFilled(size_t size, Fill&& fill) {
    if (buffer_ == nullptr || size > buffer_size_ - used_) {
      Flush();
      Allocate();
      if (size > buffer_size_) {
        std::string bytes(size, '\0');
        fill(bytes.data());
        WriteThrough(bytes);
        return;
      }
    }
    fill(buffer_.get() + used_);
    used_ += size;
  }

 protected:
  explicit BufferedWriter(size_t buffer_size);
  virtual ~BufferedWriter();
  BufferedWriter(BufferedWriter&& other) noexcept;
  BufferedWriter& operator=(BufferedWriter&&) = delete;
  BufferedWriter(const BufferedWriter&) = delete;

  // Passes what the buffer holds to Drain() and empties it.
  void Flush();
  // The bytes gathered and not yet drained.
  std::string_view Buffered() const {
    return std::string_view(buffer_.get(), used_);
  }
  // For a Drain() that hands the buffer's bytes on without copying them:
  // whether `bytes` are the buffer's, and the buffer taken out and a free
  // one of the same size put in its place.
  bool InBuffer(std::string_view bytes) const {
    return buffer_ != nullptr && bytes.data() == buffer_.get();
  }
  size_t buffer_size() const { return buffer_size_; }
  std::unique_ptr<char[]> TakeBuffer() { return std::move(buffer_); }
  // Frees the buffer, once nothing more is to be written: a file kept
  // after it is written holds no buffer. A later write allocates it anew.
  void ReleaseBuffer() {
    buffer_.reset();
    used_ = 0;
  }
  void PutBuffer(std::unique_ptr<char[]> free) { buffer_ = std::move(free); }

 private:
  // Takes the next `bytes` of the writer's output. Throws FileFault on
  // failure; the writer's state is then the owner's to clean up.
  virtual void Drain(std::string_view bytes) = 0;
  void WriteThrough(std::string_view bytes);
  // Allocates the buffer if it is not yet.
  void Allocate();

  std::unique_ptr<char[]> buffer_;
  size_t buffer_size_;
  size_t used_ = 0;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_BUFFERED_WRITER_H_
