// The scrambled picture layout: the payload XORed with the low byte of a key, followed by
// the 12 ASCII bytes "dataencrypto". No header, no length, no checksum. Shared by the
// scramble tool, the baker and the resource checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

/// The 12-byte tag that marks a scrambled file (no terminating zero).
inline constexpr char kScrambleTag[] = "dataencrypto";
inline constexpr size_t kScrambleTagSize = 12;
/// The key the game registers for png and jpg files; only its low byte (0x49) acts.
inline constexpr int kGameKey = 580937;

/// True when the buffer is at least 12 bytes long and ends in the tag.
bool isScrambled(const std::vector<uint8_t>& bytes);

/// XORs every byte with the key's low byte and appends the tag. Refuses (returns false,
/// buffer untouched) when the buffer is already scrambled.
bool scramble(std::vector<uint8_t>& bytes, int key);

/// Drops the tag and XORs the rest back. Refuses (returns false, buffer untouched) when
/// the buffer does not end in the tag.
bool restore(std::vector<uint8_t>& bytes, int key);

}  // namespace tools
