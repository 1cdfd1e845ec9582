// The controller's rules, message by message: what it posts to the worker and what it does to
// the runner's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/demo_threads.h"
#include "options/demo_transition.h"

namespace demo_test {
namespace {

// One step of a scenario: the runner's state as the worker left it, the message the controller
// takes, and what it should post ("run 7", "quit -1"; "" for nothing) and leave as the state.
struct Step {
  // Written into the shared state before the message is handled, standing in for the worker, which
  // does not run here. Where stateAfter differs, the controller itself made the change.
  std::int32_t stateBefore;
  UINT message;
  int wParam;
  const char* posted;
  std::int32_t stateAfter;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// Widens through a signed 64-bit type so that -1 keeps its sign: it becomes a WPARAM with every
// bit set, which DemoIndexOf must turn back into -1.
WPARAM AsWParam(int index) { return static_cast<WPARAM>(static_cast<std::int64_t>(index)); }

TEST(DemoControllerTest, FollowsItsRules) {
  // In the second scenario, request 7 meets a running demo: nothing is posted, the state becomes
  // DEMO_STOP and 7 is kept. Requests 8 and 9 are dropped because one is already waiting. The
  // first MSG_DEMO_DONE posts "run 7" and uses it up, so the second posts nothing.
  const Scenario scenarios[] = {
      {"an idle worker takes a request; a second before it is taken is dropped",
       {{DEMO_IDLE, MSG_DEMO_RUN, 3, "run 3", DEMO_IDLE}, {DEMO_IDLE, MSG_DEMO_RUN, 4, "", DEMO_IDLE}}},
      {"a request while a demo runs stops it and runs when the worker is done",
       {{DEMO_IDLE, MSG_DEMO_RUN, 3, "run 3", DEMO_IDLE},
        {DEMO_IDLE, MSG_DEMO_STARTED, 0, "", DEMO_IDLE},
        {DEMO_RUNNING, MSG_DEMO_RUN, 7, "", DEMO_STOP},
        {DEMO_STOP, MSG_DEMO_RUN, 8, "", DEMO_STOP},
        {DEMO_STOP, MSG_DEMO_RUN, 9, "", DEMO_STOP},
        {DEMO_IDLE, MSG_DEMO_DONE, 0, "run 7", DEMO_IDLE},
        {DEMO_IDLE, MSG_DEMO_DONE, 0, "", DEMO_IDLE}}},
      {"a request taken but not yet running is queued behind it without a stop",
       {{DEMO_IDLE, MSG_DEMO_RUN, 1, "run 1", DEMO_IDLE},
        {DEMO_IDLE, MSG_DEMO_STARTED, 0, "", DEMO_IDLE},
        {DEMO_IDLE, MSG_DEMO_RUN, 2, "run 2", DEMO_IDLE},
        {DEMO_IDLE, MSG_DEMO_DONE, 0, "", DEMO_IDLE}}},
      {"no selection runs as -1", {{DEMO_IDLE, MSG_DEMO_RUN, -1, "run -1", DEMO_IDLE}}},
      {"quit passes the pending index on (0 at the start)", {{DEMO_IDLE, MSG_DEMO_QUIT, 0, "quit 0", DEMO_IDLE}}},
      {"quit after a stop passes the waiting request",
       {{DEMO_RUNNING, MSG_DEMO_RUN, 12, "", DEMO_STOP}, {DEMO_STOP, MSG_DEMO_QUIT, 0, "quit 12", DEMO_STOP}}},
      {"other messages are ignored", {{DEMO_RUNNING, WM_USER + 44, 5, "", DEMO_RUNNING}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    std::atomic<std::int32_t> state{DEMO_IDLE};
    std::vector<std::string> posts;
    // One controller serves a whole scenario, so a request kept in one step is still there in the
    // next. It works on `state` and `posts`, which are declared first and so outlive it.
    DemoController controller(state, [&posts](UINT message, WPARAM wParam) {
      posts.push_back((message == MSG_DEMO_RUN    ? "run "
                       : message == MSG_DEMO_QUIT ? "quit "
                                                  : "? ") +
                      std::to_string(DemoIndexOf(wParam)));
    });
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      SCOPED_TRACE(i);
      state.store(step.stateBefore);
      // Cleared for each step, so a post is charged to the message that caused it; an empty
      // `posted` demands that there was none.
      posts.clear();
      const bool goesOn = controller.Handle(step.message, AsWParam(step.wParam));
      // Handle answers false for the quit message alone, ignored messages included among those
      // that return true.
      EXPECT_EQ(goesOn, step.message != MSG_DEMO_QUIT);
      EXPECT_EQ(posts,
                std::string(step.posted).empty() ? std::vector<std::string>{} : std::vector<std::string>{step.posted});
      EXPECT_EQ(state.load(), step.stateAfter);
    }
  }
}

}  // namespace
}  // namespace demo_test
