/*
 * Keeps the bytes in one buffer laid out as front room, content and back room, with front_ + size_
 * never above capacity_. Appending and prepending first call make_room, which may move the content
 * to a new buffer, and then claim part of the free room. Pointers and spans taken earlier are
 * therefore stale once the string has grown.
 */
#include "util/byte_string.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "util/large_buffer.h"

namespace titleimport {

ByteString::ByteString(std::string_view text)
    : ByteString(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {}

ByteString::ByteString(std::span<const std::uint8_t> bytes) {
    append(bytes);
}

// Copies the content only; the other string's spare room is not carried over.
ByteString::ByteString(const ByteString& other) : ByteString(other.bytes()) {}

ByteString::ByteString(ByteString&& other) noexcept
    : storage_(std::move(other.storage_)),
      capacity_(other.capacity_),
      front_(other.front_),
      size_(other.size_) {
    // Moving the pointer leaves the counters behind; zeroing them makes the source a valid empty
    // string.
    other.capacity_ = other.front_ = other.size_ = 0;
}

ByteString& ByteString::operator=(const ByteString& other) {
    if (this != &other) {
        // The copy is made first, so if its allocation throws this string is unchanged.
        ByteString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
    storage_ = std::move(other.storage_);
    capacity_ = other.capacity_;
    front_ = other.front_;
    size_ = other.size_;
    other.capacity_ = other.front_ = other.size_ = 0;
    return *this;
}

void ByteString::FreeStorage::operator()(std::uint8_t* storage) const {
    free_buffer(storage);
}

// Guarantees at least `front` free bytes before the content and `back` after it; both are totals,
// not additions to the present room. Appending 1 byte to 100 with no back room gives max(1, 100) =
// 100 new bytes, so the next 99 single appends move nothing.
void ByteString::make_room(std::size_t front, std::size_t back, bool filled_at_once) {
    std::size_t back_room = capacity_ - front_ - size_;
    if (front <= front_ && back <= back_room) return;
    // An empty string can put its start anywhere in what it has: a buffer handed on from one
    // stage to the next keeps its pages.
    if (size_ == 0 && front <= capacity_ && back <= capacity_ - front) {
        front_ = front;
        return;
    }
    // Grow geometrically at the back so that appending byte by byte stays linear.
    const std::size_t new_back = back > back_room ? std::max(back, size_) : back_room;
    // Front room already there is kept, so an append does not use up what was reserved for a
    // header.
    const std::size_t new_front = std::max(front, front_);
    // Checked before adding: a sum that wrapped would allocate too little and be overrun.
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (new_back > most - size_ || new_front > most - size_ - new_back) {
        throw std::length_error("a byte string cannot grow that large");
    }
    const std::size_t new_capacity = new_front + size_ + new_back;
    // Only an empty string gets just what it asked for, and so may have it all put in at once.
    std::unique_ptr<std::uint8_t[], FreeStorage> grown(
        allocate_buffer(new_capacity, filled_at_once && size_ == 0));
    // Must run before storage_ and front_ change, since data() reads both and the assignment frees
    // the old buffer.
    if (size_ > 0) std::memcpy(grown.get() + new_front, data(), size_);
    storage_ = std::move(grown);
    capacity_ = new_capacity;
    front_ = new_front;
}

void ByteString::reserve(std::size_t front, std::size_t back) {
    make_room(front, back);
}

// The bytes must not lie in this string's own buffer, which growing frees before the copy.
void ByteString::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::memcpy(append_uninitialised(bytes.size()), bytes.data(), bytes.size());
}

void ByteString::append(std::string_view text) {
    append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ByteString::append_byte(std::uint8_t byte) {
    *append_uninitialised(1) = byte;
}

void ByteString::append_zeros(std::size_t count) {
    if (count == 0) return;
    std::memset(append_uninitialised(count), 0, count);
}

std::uint8_t* ByteString::append_uninitialised(std::size_t count) {
    make_room(0, count);
    // Computed after make_room, which may replace the buffer, and before size_ takes in the new
    // bytes.
    std::uint8_t* end = storage_.get() + front_ + size_;
    size_ += count;
    return end;
}

std::uint8_t* ByteString::append_to_fill(std::size_t count) {
    // The flag matters only if the string is empty and a new buffer has to be allocated.
    make_room(0, count, true);
    std::uint8_t* end = storage_.get() + front_ + size_;
    size_ += count;
    return end;
}

void ByteString::prepend(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Without enough front room this moves the content and leaves none spare, so reserve first
    // when several headers follow.
    make_room(bytes.size(), 0);
    front_ -= bytes.size();
    size_ += bytes.size();
    std::memcpy(data(), bytes.data(), bytes.size());
}

void ByteString::truncate(std::size_t new_size) {
    size_ = std::min(size_, new_size);
}

void ByteString::drop_front(std::size_t count) {
    // Without the clamp, size_ would wrap below zero.
    count = std::min(count, size_);
    front_ += count;
    size_ -= count;
}

// Unlike clear, which keeps the buffer for reuse, assigning an empty string frees it.
void ByteString::release() {
    *this = ByteString();
}

}  // namespace titleimport
