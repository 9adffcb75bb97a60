#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace titleimport {

// A growable run of bytes, 0 included. Chunk headers are put in front of large bodies, so the
// storage keeps room at the front as well as at the back: prepending a header into reserved
// front room moves nothing.
class ByteString {
  public:
    ByteString() = default;
    ByteString(std::string_view text);  // the bytes of an ASCII text, as they stand
    ByteString(std::span<const std::uint8_t> bytes);
    ByteString(const ByteString& other);
    ByteString(ByteString&& other) noexcept;
    ByteString& operator=(const ByteString& other);
    ByteString& operator=(ByteString&& other) noexcept;
    ~ByteString() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* data() const { return storage_.get() + front_; }
    std::uint8_t* data() { return storage_.get() + front_; }
    std::uint8_t operator[](std::size_t index) const { return data()[index]; }
    std::span<const std::uint8_t> bytes() const { return {data(), size_}; }

    void append(std::span<const std::uint8_t> bytes);
    void append(const ByteString& other) { append(other.bytes()); }
    void append(std::string_view text);
    void append_byte(std::uint8_t byte);
    void append_zeros(std::size_t count);
    // Makes `count` more bytes at the back and returns them, uninitialised, for the caller to fill.
    std::uint8_t* append_uninitialised(std::size_t count);
    // The same, for bytes the caller is about to write every one of (a file read whole, a
    // picture's planes): a large buffer then gets all its pages at once, not one by one.
    std::uint8_t* append_to_fill(std::size_t count);

    void prepend(std::span<const std::uint8_t> bytes);
    void prepend(const ByteString& other) { prepend(other.bytes()); }

    // Room for `front` bytes to be prepended and `back` bytes to be appended without moving.
    void reserve(std::size_t front, std::size_t back);
    void truncate(std::size_t new_size);
    // Drops the first `count` bytes (at most all): they become room at the front, and nothing
    // moves.
    void drop_front(std::size_t count);
    void clear() { front_ = 0, size_ = 0; }
    // Empties the string and gives its memory back.
    void release();

  private:
    void make_room(std::size_t front, std::size_t back, bool filled_at_once = false);

    struct FreeStorage {
        void operator()(std::uint8_t* storage) const;
    };
    std::unique_ptr<std::uint8_t[], FreeStorage> storage_;
    std::size_t capacity_ = 0;
    std::size_t front_ = 0;  // bytes of free room before the content
    std::size_t size_ = 0;
};

}  // namespace titleimport
