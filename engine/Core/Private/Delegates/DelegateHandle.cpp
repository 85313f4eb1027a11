/*
 * Gives each newly generated delegate handle its own ID from one atomic counter that starts at 1.
 */
#include "Delegates/IDelegateInstance.h"

#include <atomic>

namespace
{
	std::atomic<uint64> GNextDelegateHandleID{1};
}

FDelegateHandle::FDelegateHandle(EGenerateNewHandleType) : ID(GNextDelegateHandleID.fetch_add(1, std::memory_order_relaxed)) {}
