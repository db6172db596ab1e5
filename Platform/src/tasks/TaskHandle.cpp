#include "Platform/TaskHandle.h"

#include <stdexcept>
#include <string>

namespace Platform::detail {

void checkMayBlock(const char* operation)
{
    if (ThreadPool::isWorkerThread())
        throw std::logic_error(std::string(operation) + " would block a pool thread; await the task instead");
}

}
