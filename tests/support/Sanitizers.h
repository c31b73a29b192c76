// Whether the tests were built with AddressSanitizer, whose allocator keeps freed memory in
// a quarantine: resident-memory bounds say nothing there and are checked in plain builds.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GARAGE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GARAGE_TEST_ASAN 1
#endif
#endif

namespace testing_support {
#ifdef GARAGE_TEST_ASAN
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif
}  // namespace testing_support
