// The modal run of the main window, with interrupt and termination signals turned into Quit.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "app/main_dlg.h"
#include "app/tray_commands.h"

namespace {

// Waits for SIGINT, SIGTERM and SIGHUP on a thread of its own (the signals are blocked everywhere
// else) and asks the main window to quit; a second signal ends the program at once.
class CQuitOnSignal {
 public:
  CQuitOnSignal() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    sigaddset(&signals_, kEndSignal);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    waiter_ = std::thread([this] { Wait(); });
  }
  ~CQuitOnSignal() {
    pthread_kill(waiter_.native_handle(), kEndSignal);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  CQuitOnSignal(const CQuitOnSignal&) = delete;
  CQuitOnSignal& operator=(const CQuitOnSignal&) = delete;

 private:
  static constexpr int kEndSignal = SIGUSR2;

  void Wait() {
    bool quitAsked = false;
    for (;;) {
      int received = 0;
      if (sigwait(&signals_, &received) != 0 || received == kEndSignal) return;
      if (quitAsked) _exit(128 + received);
      quitAsked = true;
      QuitWithoutPausesNext();
      if (HWND window = TheMainWindow()) PostMessage(window, WM_COMMAND, kCommandQuit, 0);
    }
  }

  sigset_t signals_{};
  sigset_t previous_{};
  std::thread waiter_;
};

}  // namespace

void RunMainWindow(CSettings& settings) {
  CQuitOnSignal quitOnSignal;
  CMainDlg mainWindow(settings);
  mainWindow.DoModal();
}
