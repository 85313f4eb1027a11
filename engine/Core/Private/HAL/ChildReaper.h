#pragma once

#include <sys/types.h>

/**
 * Reaps child processes that nobody will wait for, as soon as they end, so none stays a zombie.
 * One thread of its own, started on first need, watches a process descriptor per adopted child.
 */
namespace ChildReaper
{
	/**
	 * Takes over the waiting for Pid, a child of this process that has not been waited for. After
	 * the call nobody else may wait for it. A child that has already ended is reaped at once. When
	 * the system refuses the watch (no descriptor or thread left) a line goes to stderr and the
	 * child stays unreaped.
	 */
	void Adopt(pid_t Pid);
}
