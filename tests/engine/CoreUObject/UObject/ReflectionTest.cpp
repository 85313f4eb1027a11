/*
 * Checks that the descriptions built from the declarations agree with the native C++ types. It
 * follows them from the recorded static registrations, through the single construction of the
 * package, to the finished classes, records and functions. A second record with the same reflected
 * name in another package shows that lookups are not by name alone. The first-build checks run in
 * child processes because a package is built once per process, while the remaining fixture tests
 * share the built types.
 */
#include "../TestTypes.h"

#include "Containers/StringConv.h"
#include "UObject/ObjectFlagNames.h"

#include <cstdlib>
#include <gtest/gtest.h>

// A record that shares FTestRecord's reflected name in a package of its own, with another layout.
USTRUCT()
struct FSameNamedRecord
{
	GENERATED_BODY()

	UPROPERTY() TArray<FString> Lines;
	// Differs from both an empty string and FTestRecord's "unnamed", so a test can tell whose
	// constructor ran.
	UPROPERTY() FString Label = FString(TEXT("other"));
};

namespace
{
	// Constant-initialised, so the package object is ready before any registration with a dynamic
	// initialiser refers to it.
	constinit FCompiledInPackage SameNamePackage(TEXT("/Script/CoreUObjectTestsSameName"));

	FRecordDeclaration DeclareSameNamedRecord()
	{
		using R = FSameNamedRecord;
		// The reflected name is TestRecord again; only the package argument sets it apart from the
		// one in TestTypes.cpp.
		return Record<R>(SameNamePackage, TEXT("TestRecord"), STRUCT_Native)
			.Member(TEXT("Lines"), &R::Lines, CPF_Edit)
			.Member(TEXT("Label"), &R::Label, CPF_Edit);
	}
	const TCompiledInRecord<FSameNamedRecord> SameNamedRecordRegistration(&DeclareSameNamedRecord);
}

UScriptStruct* FSameNamedRecord::StaticStruct() { return TCompiledInRecord<FSameNamedRecord>::StaticStruct(); }

namespace
{
	FString Joined(const TArray<FString>& Names) { return FString::Join(Names, TEXT("|")); }

	TEST(ReflectionTest, RegistrationsAreRecordedInStaticInitialisationOrder)
	{
		TArray<FString> Seen;
		// The name entry is picked by its text instead of its package. The package test keeps the
		// second TestRecord, registered above, out of the list.
		for (const FCompiledInRegistration& R : GetCompiledInRegistrations())
			if (R.Package == FString(TEXT("/Script/CoreUObjectTests")) || (R.Kind == ECompiledInKind::Name && R.Name == FString(TEXT("OnEvent"))))
				Seen.Add(FString(LexToString(R.Kind)) + TEXT(" ") + R.Name);
		// A class leaves two entries, such as "class UTestHandler" and "class object TestHandler",
		// and a record leaves one for itself and one for its operations.
		EXPECT_EQ(Joined(Seen), FString(TEXT("name OnEvent|class UTestHandler|class object TestHandler|class UTestInner|class object TestInner"
			"|record TestRecord|record operations TestRecord")));
		// The operations entry carries the native size and alignment. Checking the package as well
		// matters, since FSameNamedRecord registers under the same name with another layout.
		for (const FCompiledInRegistration& R : GetCompiledInRegistrations())
			if (R.Kind == ECompiledInKind::RecordOps && R.Name == FString(TEXT("TestRecord")) && R.Package == FString(TEXT("/Script/CoreUObjectTests")))
			{
				EXPECT_EQ(R.Size, int32(sizeof(FTestRecord)));
				EXPECT_EQ(R.Alignment, int32(alignof(FTestRecord)));
			}
	}

	// Each runs in a fresh child process, so that the type named first is the first one built.
	void ExpectPackageBuiltOnceWhenFirstBuiltIs(void (*BuildFirst)())
	{
		// The child reports through its exit code: 0 if every condition held, 1 otherwise. The
		// build count is read once after the first type and again after
		// ProcessNewlyLoadedUObjects, so a second build, giving 2, fails the test. The log must
		// hold exactly one step for the signature.
		EXPECT_EXIT(
			{
				BuildFirst();
				const bool bOnce = CoreUObjectTestsPackage.GetBuildCount() == 1;
				const bool bSignature = FindObject<UFunction>(nullptr, TEXT("/Script/CoreUObjectTests.TestEvent__DelegateSignature")) == FTestEvent::GetSignatureFunction();
				ProcessNewlyLoadedUObjects();
				int32 Signatures = 0;
				for (const FString& Step : GetCompiledInConstructionLog())
					if (Step == FString(TEXT("signature TestEvent__DelegateSignature"))) ++Signatures;
				const bool bFirstStep = GetCompiledInConstructionLog().Num() > 0;
				std::exit(bOnce && bSignature && Signatures == 1 && CoreUObjectTestsPackage.GetBuildCount() == 1 && bFirstStep ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
	}

	TEST(ReflectionDeathTest, PackageIsBuiltOnceWhicheverTypeComesFirst)
	{
		// The fast style forks without starting the program anew, so a child inherits whatever its
		// parent has built. GoogleTest runs suites whose names end in DeathTest ahead of the
		// others, so keep that suffix.
		GTEST_FLAG_SET(death_test_style, "fast");
		// Three ways in: a record, the delegate signature, and the pass over all registrations.
		// The building happens in the child, so each case starts from the same state.
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { FTestRecord::StaticStruct(); });
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { FTestEvent::GetSignatureFunction(); });
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { ProcessNewlyLoadedUObjects(); });
	}

	class ReflectionBuiltTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
	};

	TEST_F(ReflectionBuiltTest, DescriptionsAreTheSameObjectEachTimeAndLieInTheirPackage)
	{
		UScriptStruct* Struct = FTestRecord::StaticStruct();
		EXPECT_EQ(Struct, FTestRecord::StaticStruct());
		EXPECT_EQ(Struct->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.TestRecord")));
		EXPECT_EQ(FindObject<UScriptStruct>(nullptr, TEXT("/Script/CoreUObjectTests.TestRecord")), Struct);
		EXPECT_EQ(UTestHandler::StaticClass(), UTestHandler::StaticClass());
		// The outer is the package object itself, not merely one with the same name.
		EXPECT_EQ(Struct->GetOuter(), CoreUObjectTestsPackage.Get());
		EXPECT_TRUE(CoreUObjectTestsPackage.Get()->GetGuid().IsValid());
		EXPECT_TRUE(CoreUObjectTestsPackage.Get()->HasAnyPackageFlags(PKG_CompiledIn));
		EXPECT_EQ(FTestEvent::GetSignatureFunction()->GetOuter(), CoreUObjectTestsPackage.Get());
	}

	TEST_F(ReflectionBuiltTest, RecordOperationsComeFromTheNativeType)
	{
		const ICppStructOps* Ops = FTestRecord::StaticStruct()->GetCppStructOps();
		ASSERT_NE(Ops, nullptr);
		// These answers follow from FTestRecord's members: the defaults "unnamed" and true mean
		// zeroed memory is no valid start, and the string and array need a destructor and a real
		// copy.
		EXPECT_FALSE(Ops->HasNoopConstructor());
		EXPECT_FALSE(Ops->HasZeroConstructor());
		EXPECT_TRUE(Ops->HasDestructor());
		EXPECT_TRUE(Ops->HasCopy());
		EXPECT_FALSE(Ops->IsPlainOldData());
		// The record declares none of these optional operations.
		EXPECT_FALSE(Ops->HasSerializer() || Ops->HasNetSerializer() || Ops->HasIdentical() || Ops->HasExportTextItem() || Ops->HasGetTypeHash());

		// Raw bytes with the record's alignment, so InitializeStruct has to construct both
		// elements itself.
		alignas(FTestRecord) unsigned char Storage[2 * sizeof(FTestRecord)];
		UScriptStruct* Struct = FTestRecord::StaticStruct();
		Struct->InitializeStruct(Storage, 2);
		FTestRecord* Records = reinterpret_cast<FTestRecord*>(Storage);
		// Looks at the second element to show that the count of 2 was honoured.
		EXPECT_EQ(Records[1].Name, FString(TEXT("unnamed")));
		const FTestRecord Source[2] = {{FString(TEXT("a")), false, {FString(TEXT("x"))}}, {FString(), true, {}}};
		// Copies onto records that are already constructed, so the old "unnamed" strings must be
		// replaced.
		Struct->CopyScriptStruct(Storage, Source, 2);
		EXPECT_EQ(Records[0].Name, FString(TEXT("a")));
		EXPECT_EQ(Records[0].Tags.Num(), 1);
		// The empty source string has to overwrite the default, not leave it standing.
		EXPECT_EQ(Records[1].Name, FString());
		EXPECT_TRUE(Struct->CompareScriptStruct(&Records[1], &Source[1]));
		EXPECT_FALSE(Struct->CompareScriptStruct(&Records[0], &Source[1]));
		// The storage is only bytes to the compiler, so nothing else would run the destructors of
		// the two records.
		Struct->DestroyStruct(Storage, 2);
	}

	TEST_F(ReflectionBuiltTest, RecordsOfOneNameInTwoPackagesKeepTheirOwnOperations)
	{
		const ICppStructOps* Ours = FTestRecord::StaticStruct()->GetCppStructOps();
		const ICppStructOps* Theirs = FSameNamedRecord::StaticStruct()->GetCppStructOps();
		ASSERT_NE(Ours, nullptr);
		ASSERT_NE(Theirs, nullptr);
		// Operations looked up by bare name would give both structs the same size here.
		EXPECT_EQ(Ours->GetSize(), int32(sizeof(FTestRecord)));
		EXPECT_EQ(Theirs->GetSize(), int32(sizeof(FSameNamedRecord)));
		FSameNamedRecord Made;
		// Clears the label, so "other" below can only come from the constructor that
		// InitializeStruct runs.
		Made.Label.Reset();
		// Destroy and initialise must stay paired in this order: Made is a normal local whose
		// destructor runs again at the end of the scope and needs a live object.
		FSameNamedRecord::StaticStruct()->DestroyStruct(&Made);
		FSameNamedRecord::StaticStruct()->InitializeStruct(&Made);
		EXPECT_EQ(Made.Label, FString(TEXT("other")));
	}

	TEST_F(ReflectionBuiltTest, MembersAndParametersStandInDeclaredOrderAtNativeOffsets)
	{
		struct Case { FProperty* Property; const TCHAR* Name; int32 Offset; const TCHAR* Type; };
		UScriptStruct* Struct = FTestRecord::StaticStruct();
		UFunction* OnEvent = UTestHandler::StaticClass()->FindFunctionByName(FName(TEXT("OnEvent")));
		ASSERT_NE(OnEvent, nullptr);
		// Lays out the parameters as the compiler would, giving the offsets and total size that
		// the reflected parameter block has to match.
		struct FNativeParms { FString Message; FTestRecord Record; };
		const Case Cases[] = {
			{Struct->GetOwnProperties()[0], TEXT("Name"), int32(offsetof(FTestRecord, Name)), TEXT("FString")},
			{Struct->GetOwnProperties()[1], TEXT("bEnabled"), int32(offsetof(FTestRecord, bEnabled)), TEXT("bool")},
			{Struct->GetOwnProperties()[2], TEXT("Tags"), int32(offsetof(FTestRecord, Tags)), TEXT("TArray<FString>")},
			{OnEvent->GetOwnProperties()[0], TEXT("Message"), int32(offsetof(FNativeParms, Message)), TEXT("FString")},
			{OnEvent->GetOwnProperties()[1], TEXT("Record"), int32(offsetof(FNativeParms, Record)), TEXT("FTestRecord")},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(ToUtf8(FString(C.Name)));
			EXPECT_EQ(C.Property->GetName(), FString(C.Name));
			EXPECT_EQ(C.Property->GetOffset_ForInternal(), C.Offset);
			EXPECT_EQ(C.Property->GetCPPType(), FString(C.Type));
		}
		// Covers the padding after the last parameter, which the offsets alone would not reveal.
		EXPECT_EQ(OnEvent->ParmsSize, sizeof(FNativeParms));
		EXPECT_EQ(UTestHandler::StaticClass()->FindFunctionByName(FName(TEXT("onevent"))), OnEvent) << "names ignore ASCII case";
		EXPECT_EQ(NewObject<UTestHandler>()->FindFunction(FName(TEXT("Missing"))), nullptr);
	}

	TEST_F(ReflectionBuiltTest, ProcessEventReadsEachArgumentIntoAValueReplacedWhole)
	{
		// The list is static and shared by all handlers, so calls from earlier tests must go
		// before the count of 1 means anything.
		UTestHandler::Calls.Empty();
		UTestHandler* Handler = NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("Receiver")));
		UFunction* OnEvent = Handler->FindFunctionChecked(FName(TEXT("OnEvent")));
		FFunctionParams Parms(OnEvent);
		Parms.Set(0, FString(TEXT("hello")));
		// Every value set here is unlike its default. The exec function reads into a fresh
		// FTestRecord that starts as "unnamed", so the empty name must replace that.
		FTestRecord Emptied;
		Emptied.Name = FString();
		Emptied.bEnabled = false;
		Parms.Set(1, Emptied);
		Handler->ProcessEvent(OnEvent, Parms.GetData());
		ASSERT_EQ(UTestHandler::Calls.Num(), 1);
		EXPECT_EQ(UTestHandler::Calls[0].Message, FString(TEXT("hello")));
		EXPECT_EQ(UTestHandler::Calls[0].Record.Name, FString()) << "the record's default did not come back";
		EXPECT_FALSE(UTestHandler::Calls[0].Record.bEnabled);
	}

	TEST_F(ReflectionBuiltTest, ClassesTakeOverTheirBaseSettings)
	{
		UClass* Class = UTestInner::StaticClass();
		// UTestInner names its outer class in the declaration; UTestHandler names none and ends up
		// with UObject.
		EXPECT_EQ(Class->ClassWithin, UTestHandler::StaticClass());
		EXPECT_EQ(UTestHandler::StaticClass()->ClassWithin, UObject::StaticClass());
		// UTestInner declares no config name, so this one comes from its base.
		EXPECT_EQ(Class->ClassConfigName.ToString(), FString(TEXT("Engine")));
		EXPECT_EQ(Joined(FlagNames::Of(Class->ClassFlags)), FString(TEXT("CLASS_Native|CLASS_Constructed")));
		EXPECT_EQ(Class->GetDefaultObject()->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.Default__TestInner")));
		// Combining the flags loses the order they are written in; the names come back in a fixed
		// order, with CPF_BlueprintVisible ahead of CPF_DisableEditOnInstance.
		EXPECT_EQ(Joined(FlagNames::Of(CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_NativeAccessSpecifierPublic)),
			FString(TEXT("CPF_Edit|CPF_BlueprintVisible|CPF_DisableEditOnInstance|CPF_NativeAccessSpecifierPublic")));
	}
}
