// The "dog" values are one copy for every process of the session that loads the library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hooklib/dog_data.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"

namespace {

// Checks that window values written in one process are seen in another, by letting the test
// program run itself. The parent writes the first window, passes its runtime directory in this
// variable and starts ChildSide, which reads that value, writes the second window and answers
// through its exit code. The variable also picks the role: without it the child test skips, with
// it the parent test does.
constexpr const char* kParentRuntime = "ZINDEL_TEST_PARENT_RUNTIME";

// Run only as the child of the test below, in the parent's session.
TEST(SharedDog, ChildSide) {
  const char* parentRuntime = std::getenv(kParentRuntime);
  if (!parentRuntime) GTEST_SKIP() << "runs as the child of SharedDog.SeenByAnotherProcess";
  ::setenv("XDG_RUNTIME_DIR", parentRuntime, 1);
  zindel::DogData& dog = zindel::Dog();
  ASSERT_TRUE(zindel::DogIsShared());
  EXPECT_EQ(dog.firstWindow.load(), 0x00ABCDEFu) << "the parent's value";
  SetCat(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00123456)));
}

TEST(SharedDog, SeenByAnotherProcess) {
  if (std::getenv(kParentRuntime)) GTEST_SKIP();
  ASSERT_TRUE(zindel::DogIsShared()) << zindel::DogSegmentName();
  SetDog(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00ABCDEF)));
  SetCat(NO_WINDOW);
  ::setenv(kParentRuntime, std::getenv("XDG_RUNTIME_DIR"), 1);
  // readlink adds no terminator; the zeroed buffer and the spared last byte supply it.
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcess({self, "--gtest_filter=SharedDog.ChildSide"}, &child));
  ::unsetenv(kParentRuntime);
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 20000), WAIT_OBJECT_0);
  // Starts as a failure, so an exit code that could not be read does not pass.
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hProcess);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0x00123456u) << "the child's SetCat";
  EXPECT_EQ(zindel::Dog().firstWindow.load(), 0x00ABCDEFu);
}

}  // namespace
