#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool LowerCurrentThreadPriority() {
    // On Linux the nice value is per thread when addressed by thread id.
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, id_t(tid));
    return ::setpriority(PRIO_PROCESS, id_t(tid), current + 2) == 0;
}

}  // namespace platform
