// A guard for tests of code that must not wait on a FIFO planted where it
// expects a file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Opens the other end of the FIFO after a while, should the code under test
// be waiting for it, so that the fault fails the test instead of hanging it.
// Code that opens the FIFO for writing waits for a reader: the read end stays
// open until Finish, so that the released writer finishes its write. Code
// that opens it for reading waits for a writer: the write end is closed at
// once, so that the released reader then sees the end.
class FifoWatchdog {
public:
    enum Waiting { writer, reader };

    explicit FifoWatchdog(std::string path, Waiting waiting = writer)
        : m_thread([this, path, waiting] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_finished.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
                  return;
              if (waiting == writer) {
                  m_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              } else {
                  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  m_stepped = fd >= 0;
                  if (fd >= 0)
                      ::close(fd);
              }
          })
    {
    }
    ~FifoWatchdog()
    {
        if (m_thread.joinable())
            Finish();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // True when the watchdog had to step in.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        m_thread.join();
        const bool stepped = m_stepped || m_reader >= 0;
        if (m_reader >= 0)
            ::close(m_reader);
        return stepped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_stepped = false;
    int m_reader = -1;
    std::thread m_thread;
};
