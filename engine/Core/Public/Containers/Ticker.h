#pragma once

#include "Containers/Array.h"
#include "Delegates/Delegate.h"

/** Called with the seconds since the last frame; returns whether to keep ticking. */
DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float)

/**
 * Calls registered delegates from the engine loop, on the game thread. A delegate added during a
 * tick is first called on the next one; one removed during a tick is not called again; one that
 * returns false, or whose object is gone, is removed.
 */
class FTicker
{
public:
	/** The ticker the engine loop ticks every frame. */
	static FTicker& GetCoreTicker();

	/** Adds Delegate, called every Delay seconds (0: every tick). Returns its handle for removal. */
	FDelegateHandle AddTicker(const FTickerDelegate& Delegate, float Delay = 0.0f);
	/** Removes the ticker with Handle; nothing when there is none. */
	void RemoveTicker(FDelegateHandle Handle);
	/** Advances time by DeltaTime and calls each ticker that is due. */
	void Tick(float DeltaTime);

private:
	struct FElement
	{
		double FireTime;
		float Delay;
		FTickerDelegate Delegate;
	};

	double CurrentTime = 0.0;
	TArray<FElement> Elements;
	TArray<FDelegateHandle> RemovedWhileTicking;
	bool bTicking = false;
};
