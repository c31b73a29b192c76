#include <gtest/gtest.h>

#include "engine/base/Ref.h"

namespace {
// Objects a test made with create() and never attached are released when it ends, as
// the end of a frame would, so one test's leftovers are neither leaks nor the next's.
class DrainPoolAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::current().drain(); }
};
}  // namespace

#ifdef GARAGE_TSAN_SUPPRESSIONS_FILE
// ThreadSanitizer asks for suppressions at start; beside main, so the linker keeps it.
#include GARAGE_TSAN_SUPPRESSIONS_FILE
extern "C" const char* __tsan_default_suppressions() { return kTsanSuppressions; }
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPoolAfterEachTest);
    return RUN_ALL_TESTS();
}
