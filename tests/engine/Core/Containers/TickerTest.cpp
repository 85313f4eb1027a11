/*
 * Drives an FTicker by hand with fixed frame times and records the callbacks in a vector, so that
 * both the number and the order of calls can be compared. A callback stays registered while it
 * returns true; returning false, a RemoveTicker call or the loss of its bound object ends it. Two
 * of the tests change the ticker from inside a callback, while Tick is still running.
 */
#include "Containers/Ticker.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TickerTest, TickersRunUntilTheyReturnFalseOrAreRemoved)
{
	FTicker Ticker;
	std::vector<int> Calls;
	int Countdown = 2;
	// Countdown goes 2, 1, 0: the first call returns true, the second false, so this ticker is
	// gone before the third Tick.
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) { Calls.push_back(1); return --Countdown > 0; }));
	const FDelegateHandle Second = Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) { Calls.push_back(2); return true; }));
	Ticker.Tick(0.1f);
	Ticker.Tick(0.1f);
	Ticker.RemoveTicker(Second);
	Ticker.Tick(0.1f);
	EXPECT_EQ(Calls, (std::vector<int>{1, 2, 1, 2}));
}

TEST(TickerTest, ChangesDuringATickApplyAtOnceForRemovalAndNextTickForAdding)
{
	FTicker Ticker;
	std::vector<int> Calls;
	// Captured by reference because the handle exists only after the second AddTicker below, while
	// the lambda that uses it is registered first.
	FDelegateHandle Victim;
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) {
		Calls.push_back(1);
		Ticker.RemoveTicker(Victim);
		Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) { Calls.push_back(3); return false; }));
		return false;
	}));
	Victim = Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) { Calls.push_back(2); return true; }));
	// The first callback removes the second before its turn, so 2 is missing. The ticker it adds
	// waits for the next Tick, which is why 3 comes later, and once.
	Ticker.Tick(0.0f);
	EXPECT_EQ(Calls, (std::vector<int>{1}));
	Ticker.Tick(0.0f);
	EXPECT_EQ(Calls, (std::vector<int>{1, 3}));
	Ticker.Tick(0.0f);
	EXPECT_EQ(Calls, (std::vector<int>{1, 3}));
}

TEST(TickerTest, ATickerRemovedDuringATickAfterItRanIsNotCalledAgain)
{
	FTicker Ticker;
	std::vector<int> Calls;
	const FDelegateHandle First = Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) { Calls.push_back(1); return true; }));
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float) {
		Calls.push_back(2);
		Ticker.RemoveTicker(First);
		return true;
	}));
	Ticker.Tick(0.0f);
	Ticker.Tick(0.0f);
	EXPECT_EQ(Calls, (std::vector<int>{1, 2, 2}));
}

TEST(TickerTest, ADelayedTickerFiresEveryDelayAndGetsTheFrameTime)
{
	FTicker Ticker;
	std::vector<float> Deltas;
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float Delta) { Deltas.push_back(Delta); return true; }), 1.0f);
	// Eight steps of 0.25 make 2 seconds, so the 1 second delay runs out on the 4th and 8th step.
	// The callback gets 0.25, the time of that frame, not the whole second. These values are exact
	// in binary, so no rounding shifts the step.
	for (int I = 0; I < 8; ++I) Ticker.Tick(0.25f);
	EXPECT_EQ(Deltas, (std::vector<float>{0.25f, 0.25f}));
}

TEST(TickerTest, ATickerWhoseObjectIsGoneIsDropped)
{
	struct FObj { int Calls = 0; bool Tick(float) { ++Calls; return true; } };
	FTicker Ticker;
	TSharedPtr<FObj> Obj = MakeShared<FObj>().ToSharedPtr();
	Ticker.AddTicker(FTickerDelegate::CreateSP(Obj, &FObj::Tick));
	Ticker.Tick(0.0f);
	EXPECT_EQ(Obj->Calls, 1);
	// Drops the last strong reference, which destroys the object. The next Tick has to get by
	// without calling into it.
	Obj.Reset();
	Ticker.Tick(0.0f);
}
