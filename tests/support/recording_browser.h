// A web browser of the test's own: a registry that names a program which
// records every launch (its arguments and the file it was given), and a
// temporary folder of the test's for the files a preview writes.
#pragma once

#include <vector>

#include "tests/support/recording_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_registry.h"

class RecordingBrowser {
public:
    RecordingBrowser()
        : m_registry(m_scratch),
          m_runtime("XDG_RUNTIME_DIR", nullptr),
          m_temp("TMPDIR", m_scratch.Folder("temp")),
          m_program(m_scratch.Folder("browser"))
    {
        m_registry.NameBrowser("@=\"" + m_program.Path() + "\"");
    }

    // The launches so far, once there are count of them (or the wait ends).
    std::vector<RecordingProgram::Launch> WaitForLaunches(std::size_t count) const
    {
        return m_program.WaitForLaunches(count);
    }

private:
    ScratchFolder m_scratch;
    TestRegistry m_registry;
    ScopedEnv m_runtime;
    ScopedEnv m_temp;
    RecordingProgram m_program;
};
