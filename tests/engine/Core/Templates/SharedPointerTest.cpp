/*
 * Checks the reference counting of shared and weak pointers by counting live objects, first in one
 * thread and then with many threads copying and pinning the same pointer.
 */
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
	struct FCounted
	{
		static inline int Alive = 0;
		FCounted() { ++Alive; }
		~FCounted() { --Alive; }
	};
}

TEST(SharedPointerTest, OwnershipAndWeakReferences)
{
	TWeakPtr<FCounted> Weak;
	{
		TSharedRef<FCounted> Ref = MakeShared<FCounted>();
		TSharedPtr<FCounted> Ptr = Ref;
		Weak = Ptr;
		// Ref and Ptr make two; the weak pointer adds nothing to the count.
		EXPECT_EQ(Ref.GetSharedReferenceCount(), 2);
		EXPECT_TRUE(Weak.Pin().IsValid());
		EXPECT_EQ(FCounted::Alive, 1);
	}
	EXPECT_EQ(FCounted::Alive, 0);
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_FALSE(Weak.Pin().IsValid());
}

TEST(SharedPointerTest, ThreadSafeModeCountsFromManyThreads)
{
	const TSharedPtr<FCounted, ESPMode::ThreadSafe> Shared = MakeShared<FCounted, ESPMode::ThreadSafe>().ToSharedPtr();
	const TWeakPtr<FCounted, ESPMode::ThreadSafe> Weak = Shared;
	std::vector<std::thread> Threads;
	for (int T = 0; T < 8; ++T)
		Threads.emplace_back([&] {
			for (int I = 0; I < 10000; ++I)
			{
				// Each pass takes and drops two references, 160,000 over the eight threads, so a
				// lost update would upset the final count of 1.
				TSharedPtr<FCounted, ESPMode::ThreadSafe> Copy = Shared;
				TSharedPtr<FCounted, ESPMode::ThreadSafe> Pinned = Weak.Pin();
				ASSERT_TRUE(Pinned.IsValid());
			}
		});
	for (std::thread& T : Threads) T.join();
	EXPECT_EQ(Shared.GetSharedReferenceCount(), 1);
	EXPECT_EQ(FCounted::Alive, 1);
}
