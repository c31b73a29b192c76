#include <gtest/gtest.h>

#include "support/EngineReset.h"

namespace {
// Every test ends (after its fixture is gone) with the one reset of the process-wide state,
// so no test's leftovers reach the next: a binary run whole or shuffled behaves as ctest's
// one process per test. The reset also releases what a test made with create() and never
// attached, as the end of a frame would.
class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::test::resetEngineState(); }
};
}  // namespace

#ifdef GARAGE_TSAN_SUPPRESSIONS_FILE
// ThreadSanitizer asks for suppressions at start; beside main, so the linker keeps it.
#include GARAGE_TSAN_SUPPRESSIONS_FILE
extern "C" const char* __tsan_default_suppressions() { return kTsanSuppressions; }
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return RUN_ALL_TESTS();
}
