/*
 * Swaps the process's standard input and output for the slave side of a pseudo-terminal and puts
 * them back on destruction. Type and Resize act on the master side, while a second thread runs
 * Drain to discard output until StopDrain writes to stopPipe_. master_ is set only once the
 * terminal and the pipe exist, so a negative value means that nothing was swapped or that Close
 * has run.
 */
#include "sim/stand_in_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cwlog {
namespace {

void SetSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(fd, TIOCSWINSZ, &size);
}

}  // namespace

StandInTerminal::StandInTerminal(int columns, int rows) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return;
  if (grantpt(master) != 0 || unlockpt(master) != 0 ||
      (slave_ = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    close(master);
    return;
  }
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
    close(master);
    close(slave_);
    return;
  }
  master_ = master;
  SetSize(master_, columns, rows);
  if (const char* term = getenv("TERM")) {
    hadTerm_ = true;
    savedTerm_ = term;
  }
  setenv("TERM", "xterm", 1);
  // Text still buffered belongs to the old output and must leave before the descriptor changes.
  std::fflush(stdout);
  savedInput_ = dup(STDIN_FILENO);
  savedOutput_ = dup(STDOUT_FILENO);
  dup2(slave_, STDIN_FILENO);
  dup2(slave_, STDOUT_FILENO);
  // Signals sent to this process are for the machine's thread, whose waits they end.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  drain_ = std::thread([this] { Drain(); });
  // The new thread has inherited the full mask; the caller gets its own back.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StandInTerminal::~StandInTerminal() {
  if (savedOutput_ < 0) return;
  std::fflush(stdout);
  dup2(savedInput_, STDIN_FILENO);
  dup2(savedOutput_, STDOUT_FILENO);
  close(savedInput_);
  close(savedOutput_);
  close(slave_);
  Close();
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  if (hadTerm_) {
    setenv("TERM", savedTerm_.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

void StandInTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void StandInTerminal::Resize(int columns, int rows) {
  SetSize(master_, columns, rows);
  // O_NOCTTY kept this from becoming the controlling terminal, so setting the size alone sends no
  // signal here.
  kill(getpid(), SIGWINCH);
}

void StandInTerminal::Close() {
  if (master_ < 0) return;
  // The thread must be gone before master_ is closed, as it polls and reads that descriptor.
  StopDrain();
  close(master_);
  master_ = -1;
}

void StandInTerminal::Drain() {
  pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  char bytes[4096];
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    // Checked before the output, so a stop is obeyed even while more is waiting to be read.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      if (read(master_, bytes, sizeof bytes) < 0) return;
    } else if (fds[0].revents != 0) {
      return;
    }
  }
}

void StandInTerminal::StopDrain() {
  if (!drain_.joinable()) return;
  char byte = 0;
  [[maybe_unused]] ssize_t written = write(stopPipe_[1], &byte, 1);
  drain_.join();
}

}  // namespace cwlog
