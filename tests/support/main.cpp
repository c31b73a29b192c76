#include <gtest/gtest.h>

#include <cstdlib>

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
    // Mesa's shader cache writes its files from a thread of its own, which can still be at
    // work when a test process ends; LeakSanitizer's stop of every thread at exit then
    // crashes on it now and then. The tests' shaders are few and small: no cache, here and
    // in the runners the end-to-end tests start.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return RUN_ALL_TESTS();
}
