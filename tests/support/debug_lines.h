// What reaches the debug output (OutputDebugString, TRACE, the module's
// traces) while it lives; react, when given, runs on each line as it comes,
// so that a test can act at a traced moment.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "afx/win32/debug_output.h"

class DebugLines {
public:
    explicit DebugLines(std::function<void(const std::string&)> react = {})
        : m_previous(AfxSetDebugListener([this, react = std::move(react)](LPCSTR text) {
              lines.emplace_back(text);
              if (react)
                  react(lines.back());
          }))
    {
    }
    ~DebugLines() { AfxSetDebugListener(std::move(m_previous)); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    std::vector<std::string> lines;

private:
    AfxDebugListener m_previous;
};
