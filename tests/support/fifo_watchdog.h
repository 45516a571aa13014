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

// Opens the FIFO for reading after a while, should the code under test be
// waiting for a reader, so that the fault fails the test instead of hanging
// it. The read end stays open until Finish, so that a released writer
// finishes its write.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : m_thread([this, path] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_finished.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
                  m_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
        const bool stepped = m_reader >= 0;
        if (stepped)
            ::close(m_reader);
        return stepped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    int m_reader = -1;
    std::thread m_thread;
};
