#pragma once

namespace testing_support {

// How many times longer than in the plain build everything runs in this build
// (several times in the sanitizer build): the factor on CTest's time limits
// (PLOVAN_TEST_TIME_FACTOR), and on the bound of a wait for a child process.
int timeFactor();

// `ms` times timeFactor(): the bound of a wait that is generous in the plain
// build and stays so in a slower one.
inline int scaledBound(int ms) { return ms * timeFactor(); }

} // namespace testing_support
