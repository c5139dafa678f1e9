#pragma once
// Feeds a FIFO from a thread, as a program reading it would meet a writer:
// the open waits for the reader, then chunk after chunk is written until the
// chunks run out or the reader is gone. Nothing here waits on the clock:
// the thread blocks in open, in poll for room in the pipe, or for Stop.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace test_support {

class FifoFeeder {
 public:
  // After the last chunk: end of file, or the FIFO held open with nothing
  // more to come until Stop.
  enum class After { kClose, kHoldOpen };

  FifoFeeder(std::filesystem::path fifo, std::function<std::string()> chunk,
             After after = After::kClose)
      : fifo_(std::move(fifo)) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this, chunk = std::move(chunk), after] { Feed(chunk, after); });
  }
  ~FifoFeeder() { Stop(); }
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

  // Ends the feeding (a writer still waiting for its reader gives up) and
  // returns how many bytes the reader was given.
  size_t Stop() {
    if (thread_.joinable()) {
      const char byte = 0;
      [[maybe_unused]] const ssize_t n = ::write(stop_[1], &byte, 1);
      // A reader of our own lets a writer still blocked in open go on to
      // find the stop; it takes nothing (the writer writes no more).
      const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      thread_.join();
      if (reader >= 0) ::close(reader);
      for (const int fd : stop_) {
        if (fd >= 0) ::close(fd);
      }
    }
    return written_;
  }
  // Bytes written so far.
  size_t written() const { return written_; }

 private:
  // Whether Stop was called; with fd, waits for it or for room in fd.
  bool Stopped(int fd = -1) {
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {fd, POLLOUT, 0}};
    while (::poll(fds, fd < 0 ? 1 : 2, fd < 0 ? 0 : -1) < 0 && errno == EINTR) {
    }
    return fds[0].revents != 0;
  }
  void WaitForStop() {
    pollfd stop{stop_[0], POLLIN, 0};
    while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
  }

  void Feed(const std::function<std::string()>& chunk, After after) {
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    bool going = true;
    for (std::string c; going && !Stopped() && !(c = chunk()).empty();) {
      for (size_t at = 0; going && at < c.size();) {
        if (Stopped(fd)) {
          ::close(fd);
          return;
        }
        const ssize_t n = ::write(fd, c.data() + at, c.size() - at);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) going = false;  // the reader is gone
        if (n > 0) {
          at += static_cast<size_t>(n);
          written_ += static_cast<size_t>(n);
        }
      }
    }
    if (going && after == After::kHoldOpen) WaitForStop();
    ::close(fd);
  }

  std::filesystem::path fifo_;
  int stop_[2] = {-1, -1};
  std::atomic<size_t> written_{0};
  std::thread thread_;
};

}  // namespace test_support
