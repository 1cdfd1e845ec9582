// Work run in a child process of its own: its result comes back whole, its failure with its
// reason, and work that never ends is ended by its time limit rather than waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/imaging/child_call.h"

namespace imaging_test {
namespace {

using platform::imaging::ChildOutcome;
using platform::imaging::RunInChild;

TEST(ChildCall, ResultsFailuresAndEndlessWork) {
  std::string output;
  // A result larger than a pipe holds at once comes back byte for byte.
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  EXPECT_EQ(RunInChild([&](std::string& r) { r = large; r[12345] = 'y'; return true; }, 5, large.size(), output),
            ChildOutcome::Done);
  ASSERT_EQ(output.size(), large.size());
  EXPECT_EQ(output[12345], 'y');
  EXPECT_EQ(output.find('y', 12346), std::string::npos);

  EXPECT_EQ(RunInChild([](std::string& r) { r = "bad metafile"; return false; }, 5, 100, output), ChildOutcome::Failed);
  EXPECT_EQ(output, "bad metafile");

  // More than the caller takes is no result; nor is a child that dies of a fault.
  EXPECT_EQ(RunInChild([](std::string& r) { r.assign(5000, 'z'); return true; }, 5, 1000, output),
            ChildOutcome::Crashed);
  EXPECT_EQ(RunInChild([](std::string&) -> bool { ::_exit(3); }, 5, 100, output), ChildOutcome::Crashed);

  // Spinning for ever: the kernel ends it after its second of processor time.
  EXPECT_EQ(RunInChild(
                [](std::string&) {
                  volatile unsigned long spins = 0;
                  for (;;) spins = spins + 1;
                  return true;
                },
                1, 100, output),
            ChildOutcome::TooLong);
  // Sleeping for ever: the parent ends it after three times that in real time.
  EXPECT_EQ(RunInChild(
                [](std::string&) {
                  for (;;) ::pause();
                  return true;
                },
                1, 100, output),
            ChildOutcome::TooLong);
}

}  // namespace
}  // namespace imaging_test
