#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

// Records the texts of the boxes shown or posted while it lives.  A posted
// box comes on a thread of its own: WaitFor waits until so many have come (a
// watchdog of half a minute turns a box that never comes into a failure).
// The record outlives the recorder, so that a late box finds it.
class TMessageBoxRecorder {
public:
    TMessageBoxRecorder() : m_pState(std::make_shared<TState>())
    {
        platform::SetMessageBoxHandler([state = m_pState](const std::string& text, const std::string&, unsigned) {
            {
                std::lock_guard lock(state->m_mutex);
                state->m_texts.push_back(text);
            }
            state->m_cv.notify_all();
            return static_cast<int>(platform::IDOK);
        });
    }
    ~TMessageBoxRecorder() { platform::SetMessageBoxHandler(nullptr); }
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

    std::vector<std::string> WaitFor(size_t n)
    {
        std::unique_lock lock(m_pState->m_mutex);
        m_pState->m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return m_pState->m_texts.size() >= n; });
        return m_pState->m_texts;
    }
    // Posted boxes are shown by threads of their own, in any order: waits
    // until a text holding part has come.
    std::vector<std::string> WaitForText(const std::string& part)
    {
        std::unique_lock lock(m_pState->m_mutex);
        m_pState->m_cv.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const std::string& text : m_pState->m_texts)
                if (text.find(part) != std::string::npos)
                    return true;
            return false;
        });
        return m_pState->m_texts;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(m_pState->m_mutex);
        return m_pState->m_texts;
    }
    void Clear()
    {
        std::lock_guard lock(m_pState->m_mutex);
        m_pState->m_texts.clear();
    }

private:
    struct TState {
        std::mutex m_mutex;
        std::condition_variable m_cv;
        std::vector<std::string> m_texts;
    };
    std::shared_ptr<TState> m_pState;
};
