#pragma once

#include "HAL/Platform.h"

/**
 * An actor's network role on the local machine. ROLE_MAX closes the enumeration and is no role;
 * a value of ROLE_Authority or above counts as authority.
 */
enum ENetRole : uint8
{
	ROLE_None = 0,
	ROLE_SimulatedProxy = 1,
	ROLE_AutonomousProxy = 2,
	ROLE_Authority = 3,
	ROLE_MAX = 4,
};

/** The tick settings of an actor or a component. */
struct FTickFunction
{
	/** Whether it may ever be ticked; fixed in its constructor. */
	bool bCanEverTick = false;
	/** Whether it ticks from the start (when it can). */
	bool bStartWithTickEnabled = true;
};

struct FActorTickFunction : FTickFunction
{
};

struct FActorComponentTickFunction : FTickFunction
{
};
