/*
 * Each function has one system call fill a zeroed structure; neither keeps state.
 */
#include "engine/platform/system_info.h"

#include "engine/platform/windows_text.h"

#include <psapi.h>

namespace eng {

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::size_t heapBytesInUse() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  // The size tells the call this is the longer structure, whose PrivateUsage follows the plain
  // fields.
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
    return 0;
  return counters.PrivateUsage;
}

}  // namespace eng
