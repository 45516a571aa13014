// Framework-internal: a process-wide hook that diagnostics call into (the
// debug output's listener, the ADO objects' trace).
//
// Installing and calling may happen on any threads at once. A call takes
// the hook installed at that moment, whole, and runs it outside the lock,
// so a hook may install another (or itself again) without a deadlock, and
// a hook being replaced may still finish a call that began before.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace afx::internal {

template <class Signature>
class TraceHook {
public:
    using Function = std::function<Signature>;

    // Installs hook (an empty function removes it); returns the previous one.
    Function Set(Function hook)
    {
        auto next = hook ? std::make_shared<const Function>(std::move(hook)) : nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        std::shared_ptr<const Function> previous = std::exchange(m_hook, std::move(next));
        m_installed.store(m_hook != nullptr, std::memory_order_release);
        return previous ? *previous : Function();
    }

    // Cheap enough to ask before making a costly event.
    bool IsSet() const noexcept { return m_installed.load(std::memory_order_acquire); }

    template <class... Args>
    void operator()(Args&&... args) const
    {
        if (!IsSet())
            return;
        std::shared_ptr<const Function> hook;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            hook = m_hook;
        }
        if (hook)
            (*hook)(std::forward<Args>(args)...);
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const Function> m_hook; // guarded by m_lock
    std::atomic<bool> m_installed{false};
};

} // namespace afx::internal
