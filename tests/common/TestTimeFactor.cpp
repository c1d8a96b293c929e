#include "tests/common/TestTimeFactor.h"

namespace testing_support {

int timeFactor() { return PLOVAN_TEST_TIME_FACTOR; }

} // namespace testing_support
