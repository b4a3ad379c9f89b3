#include "platform/system.hpp"

#include <malloc.h>
#include <windows.h>

#include <psapi.h> // after windows.h, which it needs

namespace varo::platform {

namespace {

PROCESS_MEMORY_COUNTERS processMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return {};
    }
    return counters;
}

MEMORYSTATUSEX systemMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return {};
    }
    return status;
}

// Free bytes in the C runtime's heap.
std::uint64_t freeHeapBytes() {
    std::uint64_t free = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _FREEENTRY) {
            free += entry._size;
        }
    }
    return free;
}

} // namespace

std::uint64_t memoryStatistic(int which) {
    switch (which) {
    case 0:
        return systemMemory().ullAvailPhys;
    case 1:
        return processMemory().WorkingSetSize;
    case 2:
        return freeHeapBytes();
    case 3:
        return processMemory().PeakWorkingSetSize;
    case 100: {
        const MEMORYSTATUSEX status = systemMemory();
        return status.dwLength == 0 ? 0 : 100 - status.dwMemoryLoad;
    }
    default:
        return 0;
    }
}

std::string networkName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) {
        return {};
    }
    return std::string(name, size);
}

} // namespace varo::platform
