/*
 * Exercises single-cast delegates through their whole life: binding, calling, copying, unbinding
 * and destruction. FTarget records what reached it in Sum and counts destructor runs in Destroyed,
 * so the tests can tell a call that ran from one that was skipped. Raw, static and lambda bindings
 * call straight through, while shared-pointer and UObject bindings first ask whether their object
 * still exists. ExecuteIfBound reports by its result whether something ran; Execute requires a
 * binding.
 */
#include "Delegates/Delegate.h"

#include <gtest/gtest.h>

// CoreUObject is not linked here: a minimal weak object pointer stands in for it, to show that a
// UObject binding resolves its object through TWeakObjectPtr<T>::Get() at every call.
template <class T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr(T* InObject) : Object(InObject) {}
	// Reads bAlive through the pointer, so the storage must outlive the weak pointer even when the
	// object counts as gone.
	T* Get() const { return Object && Object->bAlive ? Object : nullptr; }

private:
	T* Object;
};

namespace
{
	DECLARE_DELEGATE_OneParam(FOnValue, int32)
	DECLARE_DELEGATE_RetVal_TwoParams(int32, FAdd, int32, int32)

	struct FTarget
	{
		int32 Sum = 0;
		// Cleared by a test to make TWeakObjectPtr::Get() return null while Sum can still be read.
		bool bAlive = true;
		// Shared by all tests in this process, and each FTarget that goes out of scope raises it.
		// A test that checks it has to set it to 0 first.
		static inline int32 Destroyed = 0;
		~FTarget() { ++Destroyed; }
		void Add(int32 Value) { Sum += Value; }
		void AddScaled(int32 Value, int32 Scale) { Sum += Value * Scale; }
		// Adds Sum so that the result also proves which object was called. It is const, which
		// checks that const methods can be bound.
		int32 Plus(int32 A, int32 B) const { return A + B + Sum; }
	};
}

TEST(DelegateTest, EachKindOfBindingCallsItsTarget)
{
	FTarget Raw;
	TSharedPtr<FTarget> Shared = MakeShared<FTarget>().ToSharedPtr();
	FTarget UObjectLike;
	int32 LambdaSum = 0;

	// The last entry stores 10 with the binding. It is passed after the call's own argument, so
	// AddScaled gets Value 2 and Scale 10.
	FOnValue Delegates[] = {
		FOnValue::CreateRaw(&Raw, &FTarget::Add),
		FOnValue::CreateSP(Shared, &FTarget::Add),
		FOnValue::CreateUObject(&UObjectLike, &FTarget::Add),
		FOnValue::CreateLambda([&](int32 V) { LambdaSum += V; }),
		FOnValue::CreateRaw(&Raw, &FTarget::AddScaled, 10),
	};
	for (const FOnValue& D : Delegates)
	{
		EXPECT_TRUE(D.IsBound());
		EXPECT_TRUE(D.ExecuteIfBound(2));
	}
	// Raw is the target of two entries: 2 from Add and 2 * 10 from AddScaled. The 22 enters the
	// result of Plus below.
	EXPECT_EQ(Raw.Sum, 2 + 20);
	EXPECT_EQ(Shared->Sum, 2);
	EXPECT_EQ(UObjectLike.Sum, 2);
	EXPECT_EQ(LambdaSum, 2);

	const FAdd Add = FAdd::CreateRaw(&Raw, &FTarget::Plus);
	EXPECT_EQ(Add.Execute(1, 2), 1 + 2 + 22);
	// The unary plus turns the lambda without captures into a plain function pointer, which is
	// what a static binding takes.
	const FAdd Static = FAdd::CreateStatic(+[](int32 A, int32 B) { return A * B; });
	EXPECT_EQ(Static.Execute(3, 4), 12);
}

TEST(DelegateTest, WeakBindingsStopWhenTheirObjectGoes)
{
	TSharedPtr<FTarget> Shared = MakeShared<FTarget>().ToSharedPtr();
	const FOnValue SP = FOnValue::CreateSP(Shared, &FTarget::Add);
	EXPECT_EQ(Shared.GetSharedReferenceCount(), 1) << "a shared-pointer binding must not keep its object alive";
	Shared.Reset();
	EXPECT_FALSE(SP.IsBound());
	EXPECT_FALSE(SP.ExecuteIfBound(1));

	FTarget Object;
	const FOnValue UObj = FOnValue::CreateUObject(&Object, &FTarget::Add);
	Object.bAlive = false;
	EXPECT_FALSE(UObj.IsBound());
	EXPECT_FALSE(UObj.ExecuteIfBound(1));
	EXPECT_EQ(Object.Sum, 0);
}

TEST(DelegateTest, UnboundDelegatesReportThatNothingRan)
{
	FOnValue Empty;
	EXPECT_FALSE(Empty.IsBound());
	EXPECT_FALSE(Empty.GetHandle().IsValid());
	EXPECT_FALSE(Empty.ExecuteIfBound(1));

	FTarget Target;
	// A raw binding has no liveness check, so Target must outlive it. After Unbind the call is
	// skipped and Sum stays 0.
	FOnValue D = FOnValue::CreateRaw(&Target, &FTarget::Add);
	D.Unbind();
	EXPECT_FALSE(D.ExecuteIfBound(1));
	EXPECT_EQ(Target.Sum, 0);
}

TEST(DelegateTest, CopyKeepsBindingAndHandle)
{
	FTarget Target;
	const FOnValue Original = FOnValue::CreateRaw(&Target, &FTarget::Add);
	ASSERT_TRUE(Original.GetHandle().IsValid());

	FOnValue Copy(Original);
	FOnValue Assigned;
	Assigned = Original;
	// Both ways of copying are covered, the constructor and assignment. One call through each copy
	// reaches the same Target, hence the Sum of 2.
	for (const FOnValue* D : {&Copy, &Assigned})
	{
		EXPECT_EQ(D->GetHandle(), Original.GetHandle());
		EXPECT_TRUE(D->IsBoundToObject(&Target));
		D->Execute(1);
	}
	EXPECT_EQ(Target.Sum, 2);

	// Copies are independent: unbinding one leaves the other bound.
	Copy.Unbind();
	EXPECT_TRUE(Original.IsBound());
	EXPECT_TRUE(Assigned.IsBound());
}

TEST(DelegateTest, EveryNewBindingGetsANewHandle)
{
	FTarget Target;
	FOnValue D;
	D.BindRaw(&Target, &FTarget::Add);
	// Kept by value, because binding again replaces the delegate's handle. Even the same object
	// and method get a new one, so an old handle does not match a later binding.
	const FDelegateHandle First = D.GetHandle();
	D.BindRaw(&Target, &FTarget::Add);
	EXPECT_NE(D.GetHandle(), First);
	EXPECT_NE(FOnValue::CreateLambda([](int32) {}).GetHandle(), FOnValue::CreateLambda([](int32) {}).GetHandle());
}

TEST(DelegateTest, DestroyingReleasesTheBindingAndNotTheObject)
{
	// Clears what targets in earlier tests have added.
	FTarget::Destroyed = 0;
	{
		FTarget Target;
		{
			FOnValue D = FOnValue::CreateRaw(&Target, &FTarget::Add);
			FOnValue Copy(D);
		}
		// D and its copy are gone by now, yet Target has not been destroyed: a raw binding does
		// not own its object.
		EXPECT_EQ(FTarget::Destroyed, 0);
		Target.Add(1);
	}
	EXPECT_EQ(FTarget::Destroyed, 1);

	// A lambda's captures live as long as the binding.
	auto Counter = MakeShared<int32>(0).ToSharedPtr();
	{
		const FOnValue D = FOnValue::CreateLambda([Counter](int32 V) { *Counter += V; });
		// One reference is the local Counter, the other the copy captured in the lambda. It falls
		// back to 1 when D leaves its scope.
		EXPECT_EQ(Counter.GetSharedReferenceCount(), 2);
		D.Execute(5);
	}
	EXPECT_EQ(Counter.GetSharedReferenceCount(), 1);
	EXPECT_EQ(*Counter, 5);
}

TEST(DelegateDeathTest, ExecutingAnUnboundDelegateIsFatal)
{
	const FOnValue Empty;
	// EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run.
	// It needs both exit code 1 and the message on stderr.
	EXPECT_EXIT(Empty.Execute(1), testing::ExitedWithCode(1), "Fatal error: Execute called on a delegate that is not bound");
}
