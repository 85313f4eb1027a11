/*
 * Checks three plug-in record types through their reflected descriptions. RecordCases is the
 * shared table of expected names and members, walked by the copy test and the registration test.
 * The defaults test instead has NewRecordMembers build records in raw memory and read them back as
 * text, and compares the request record with one made by the C++ constructor. The fixture
 * completes type registration before a test body runs, so the descriptions are ready when they are
 * read.
 */
#include "PythonServerRequestData.h"
#include "PythonServerResponseData.h"
#include "PythonServerUriResponseData.h"
#include "UObject/ObjectFlagNames.h"
#include "UObject/Reflection.h"

#include <gtest/gtest.h>

namespace
{
	struct FRecordCase
	{
		const char* Name;
		// Points at StaticStruct itself, not at its result, so a test can call it twice and
		// compare the two descriptions.
		UScriptStruct* (*Description)();
		TArray<FString> Members;
	};

	TArray<FRecordCase> RecordCases()
	{
		auto Names = [](std::initializer_list<const TCHAR*> List) {
			TArray<FString> Out;
			for (const TCHAR* Name : List) Out.Add(FString(Name));
			return Out;
		};
		// Members stand in declaration order because the registration test compares them index by
		// index. The lists hold 9, 5 and 12 names; a member added to a record needs its name here
		// and a new total in that test.
		return {
			{"PythonServerRequestData", &FPythonServerRequestData::StaticStruct,
				Names({TEXT("walletAddress"), TEXT("contractAddress"), TEXT("tokenId"), TEXT("contractMethodName"), TEXT("trueOrFalse"),
					TEXT("fillerArgument"), TEXT("pythonServerAddress"), TEXT("operationType"), TEXT("requestVerb")})},
			{"PythonServerResponseData", &FPythonServerResponseData::StaticStruct,
				Names({TEXT("walletAddress"), TEXT("contractAddress"), TEXT("data"), TEXT("contractMethodName"), TEXT("operationType")})},
			{"PythonServerUriResponseData", &FPythonServerUriResponseData::StaticStruct,
				Names({TEXT("name"), TEXT("description"), TEXT("external_url"), TEXT("image"), TEXT("Breed"), TEXT("Color"), TEXT("Speed"),
					TEXT("Endurance"), TEXT("Luck"), TEXT("RawTraits"), TEXT("isOrigin"), TEXT("updatestatus")})},
		};
	}

	/** A new record made through its description, with every member read as text. */
	TArray<FString> NewRecordMembers(UScriptStruct* Struct)
	{
		TArray<uint8> Storage;
		// The spare alignment bytes leave room to move the record up to an aligned address inside
		// the buffer.
		Storage.SetNum(Struct->GetPropertiesSize() + Struct->GetMinAlignment());
		// Rounds the start up to the record's alignment. With alignment 8 and a buffer address
		// that is 4 past a multiple of 8, the offset is (8 - 4) % 8 = 4; an aligned buffer gives
		// (8 - 0) % 8 = 0, which is why the outer remainder is there. Storage must not be resized
		// after this, or Record would dangle.
		void* Record = Storage.GetData() + (Struct->GetMinAlignment() - reinterpret_cast<uintptr_t>(Storage.GetData()) % Struct->GetMinAlignment()) % Struct->GetMinAlignment();
		Struct->InitializeStruct(Record);
		TArray<FString> Values;
		// Visits string members only, in the order of the description. The values are copied into
		// the array, so they outlive the record destroyed below.
		for (TFieldIterator<FStrProperty> It(Struct); It; ++It) Values.Add(FStrProperty::GetPropertyValue(It->ContainerPtrToValuePtr(Record)));
		Struct->DestroyStruct(Record);
		return Values;
	}

	class PythonServerRecordsTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
	};

	TEST_F(PythonServerRecordsTest, NewRecordsHoldTheirDefaultsWhoeverMakesThem)
	{
		const FPythonServerRequestData Request;
		// Listed in member order: index 6 is pythonServerAddress and index 8 is requestVerb, the
		// two members with a default that is not empty.
		const TArray<FString> Expected = {FString(), FString(), FString(), FString(), FString(), FString(),
			FString(TEXT("http://127.0.0.1:8451")), FString(), FString(TEXT("POST"))};
		EXPECT_EQ(NewRecordMembers(FPythonServerRequestData::StaticStruct()), Expected) << "made by the engine";
		EXPECT_EQ(Request.pythonServerAddress, Expected[6]);
		EXPECT_EQ(Request.requestVerb, Expected[8]);
		for (const FString& Value : NewRecordMembers(FPythonServerResponseData::StaticStruct())) EXPECT_TRUE(Value.IsEmpty());
		for (const FString& Value : NewRecordMembers(FPythonServerUriResponseData::StaticStruct())) EXPECT_TRUE(Value.IsEmpty());
	}

	TEST_F(PythonServerRecordsTest, CopiesHaveStorageOfTheirOwn)
	{
		for (const FRecordCase& C : RecordCases())
		{
			SCOPED_TRACE(C.Name);
			UScriptStruct* Struct = C.Description();
			alignas(16) uint8 Source[512];
			alignas(16) uint8 Copy[512];
			// Stands before the two initialisations: a record too large for the buffers ends the
			// test before anything is written to them.
			ASSERT_LE(Struct->GetPropertiesSize(), 512);
			Struct->InitializeStruct(Source);
			Struct->InitializeStruct(Copy);
			int32 Index = 0;
			for (TFieldIterator<FStrProperty> It(Struct); It; ++It, ++Index)
			{
				// One member left empty to see that empties are copied too.
				FStrProperty::SetPropertyValue(It->ContainerPtrToValuePtr(Source), Index == 1 ? FString() : It->GetName() + TEXT(" value"));
			}
			Struct->CopyScriptStruct(Copy, Source);
			EXPECT_TRUE(Struct->CompareScriptStruct(Copy, Source));
			// Overwrites the copy alone. If both records shared a string buffer, the source values
			// checked next would read "changed" as well.
			for (TFieldIterator<FStrProperty> It(Struct); It; ++It) FStrProperty::SetPropertyValue(It->ContainerPtrToValuePtr(Copy), FString(TEXT("changed")));
			Index = 0;
			for (TFieldIterator<FStrProperty> It(Struct); It; ++It, ++Index)
				EXPECT_EQ(FStrProperty::GetPropertyValue(It->ContainerPtrToValuePtr(Source)), Index == 1 ? FString() : It->GetName() + TEXT(" value"));
			// The byte arrays run no destructors of their own, so the strings inside must be
			// released by hand, once for each record.
			Struct->DestroyStruct(Source);
			Struct->DestroyStruct(Copy);
		}
		// The same question for the C++ copy constructor: an address emptied on purpose has to
		// stay empty and not fall back to the default.
		FPythonServerRequestData Emptied;
		Emptied.pythonServerAddress = FString();
		const FPythonServerRequestData Copied = Emptied;
		EXPECT_TRUE(Copied.pythonServerAddress.IsEmpty()) << "nothing puts the default back";
	}

	TEST_F(PythonServerRecordsTest, RegistrationGivesNamesMembersAndFlagsExactly)
	{
		int32 MembersSeen = 0;
		for (const FRecordCase& C : RecordCases())
		{
			SCOPED_TRACE(C.Name);
			UScriptStruct* Struct = C.Description();
			EXPECT_EQ(Struct, C.Description()) << "the same description each time";
			EXPECT_EQ(Struct->GetName(), FString(C.Name));
			EXPECT_EQ(Struct->GetPathName(), FString(TEXT("/Script/ViziDerOred.")) + FString(C.Name));
			EXPECT_EQ(FindObject<UScriptStruct>(nullptr, *Struct->GetPathName()), Struct);
			EXPECT_EQ(Struct->GetSuperStruct(), nullptr);
			// Compared for equality, so an additional flag fails just as a missing one does.
			EXPECT_EQ(Struct->StructFlags, STRUCT_Native | STRUCT_RequiredAPI);
			const ICppStructOps* Ops = Struct->GetCppStructOps();
			ASSERT_NE(Ops, nullptr);
			// The constructor has to be a real one: a record that was merely zeroed would lack the
			// request's default address and verb.
			EXPECT_TRUE(!Ops->HasNoopConstructor() && !Ops->HasZeroConstructor() && Ops->HasDestructor() && Ops->HasCopy() && !Ops->IsPlainOldData());
			// One true operand is enough to fail, so a record that gains any of these optional
			// operations shows up here.
			EXPECT_FALSE(Ops->HasSerializer() || Ops->HasStructuredSerializer() || Ops->HasPostSerialize() || Ops->HasNetSerializer()
				|| Ops->HasNetSharedSerialization() || Ops->HasNetDeltaSerializer() || Ops->HasPostScriptConstruct() || Ops->HasIdentical()
				|| Ops->HasExportTextItem() || Ops->HasImportTextItem() || Ops->HasAddStructReferencedObjects()
				|| Ops->HasSerializeFromMismatchedTag() || Ops->HasStructuredSerializeFromMismatchedTag() || Ops->HasGetTypeHash());

			const TArray<FProperty*>& Members = Struct->GetOwnProperties();
			// Fatal on a mismatch, because the loop below indexes both lists with the same I.
			ASSERT_EQ(Members.Num(), C.Members.Num());
			for (int32 I = 0; I < Members.Num(); ++I, ++MembersSeen)
			{
				SCOPED_TRACE(ToUtf8(C.Members[I]));
				EXPECT_EQ(Members[I]->GetName(), C.Members[I]);
				EXPECT_NE(CastField<FStrProperty>(Members[I]), nullptr);
				EXPECT_EQ(Members[I]->GetPropertyFlags(), CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_NativeAccessSpecifierPublic);
				EXPECT_FALSE(Members[I]->HasAnyPropertyFlags(CPF_BlueprintReadOnly | CPF_Transient | CPF_Deprecated));
			}
		}
		// 9 + 5 + 12 members; the total also shows that the loops ran at all.
		EXPECT_EQ(MembersSeen, 26);
	}
}
