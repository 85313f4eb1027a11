#include "Containers/Ticker.h"

FTicker& FTicker::GetCoreTicker()
{
	static FTicker Ticker;
	return Ticker;
}

FDelegateHandle FTicker::AddTicker(const FTickerDelegate& Delegate, float Delay)
{
	Elements.Add(FElement{CurrentTime + Delay, Delay, Delegate});
	return Elements.Last().Delegate.GetHandle();
}

void FTicker::RemoveTicker(FDelegateHandle Handle)
{
	if (!Handle.IsValid()) return;
	if (bTicking) RemovedWhileTicking.Add(Handle);
	Elements.RemoveAll([&](const FElement& E) { return E.Delegate.GetHandle() == Handle; });
}

void FTicker::Tick(float DeltaTime)
{
	CurrentTime += DeltaTime;
	// Runs a snapshot; what is added meanwhile waits for the next tick.
	TArray<FElement> Due;
	TArray<FElement> Later;
	for (FElement& E : Elements) (E.FireTime <= CurrentTime ? Due : Later).Add(std::move(E));
	Elements = std::move(Later);
	bTicking = true;
	RemovedWhileTicking.Reset();
	TArray<FElement> Kept;
	for (FElement& E : Due)
	{
		if (RemovedWhileTicking.Contains(E.Delegate.GetHandle()) || !E.Delegate.IsBound()) continue;
		if (!E.Delegate.Execute(DeltaTime)) continue;
		E.FireTime = CurrentTime + E.Delay;
		Kept.Add(std::move(E));
	}
	bTicking = false;
	// Checked only now: a ticker that has run may be removed by one that runs after it.
	for (FElement& E : Kept)
		if (!RemovedWhileTicking.Contains(E.Delegate.GetHandle())) Elements.Add(std::move(E));
}
