// How much memory a call made the process take at its peak: for tests that
// hostile input does not make the code allocate what its fields claim.
#pragma once

#include <fstream>
#include <functional>
#include <string>

// The process's peak resident set size so far, in bytes (VmHWM in
// /proc/self/status); 0 where it cannot be read.
inline long long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024; // given in kB
    return 0;
}

// By how much the process's peak resident set size rose while work ran. It
// counts from the earlier peak, not from the memory in use when work began,
// so it can only understate what work took: a limit tested with it must lie
// far below what the fault it guards against would take.
inline long long PeakRiseDuring(const std::function<void()>& work)
{
    const long long before = PeakResidentBytes();
    work();
    return PeakResidentBytes() - before;
}
