#include <gtest/gtest.h>

#include "engine/base/Ref.h"

namespace {
// Objects a test made with create() and never attached are released when it ends, as
// the end of a frame would, so one test's leftovers are neither leaks nor the next's.
class DrainPoolAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::current().drain(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPoolAfterEachTest);
    return RUN_ALL_TESTS();
}
