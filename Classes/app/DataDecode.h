// Restores scrambled pictures as they are read. A scrambled file is the picture with every
// byte XORed with the key's low byte, followed by the 12 bytes "dataencrypto" (no header,
// no length, no checksum). Registered with the file layer's decode hook for "png" and "jpg".
#pragma once

#include <cstdint>
#include <string>

/// The tag that ends a scrambled file.
constexpr const char kDataEncryptoTag[] = "dataencrypto";
constexpr uint32_t kDataEncryptoTagSize = sizeof(kDataEncryptoTag) - 1;

/// Decode hook. When the last 12 of `*size` bytes are the tag, drops them (`*size` -= 12)
/// and XORs the rest in place with the low byte of `key`; otherwise (shorter than the tag,
/// or no tag) changes nothing. `name` plays no part. Keeps no state: safe on any thread.
void wex_DataDecodeFun(const std::string& name, unsigned char* data, uint32_t* size, int key);

/// Scrambles `size` bytes in place with the low byte of `key` (its own inverse); the tag
/// is not added. For tools and tests that make scrambled files.
void wex_DataXor(unsigned char* data, uint32_t size, int key);

/// The key of the scrambled picture types.
constexpr int kDataEncryptoKey = 580937;

/// Sets the file layer's decode hook to wex_DataDecodeFun and enables it for "png" and
/// "jpg" with kDataEncryptoKey. Run once at launch, before anything is loaded.
void wex_RegisterDataDecode();
