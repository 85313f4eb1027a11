/*
 * Describes three records to the reflection system so that the converter can walk their members by
 * name. For each record a declare function lists name, member pointer and flags, a static
 * registration takes that function, and StaticStruct() returns the descriptor held by the same
 * template. Members are listed in the order of the struct definitions, which is also the order the
 * converter tests expect in the JSON.
 */
#include "ConverterTestRecords.h"

// constinit fixes initialisation at compile time, so the package is ready before the static
// registrations below run.
constinit FCompiledInPackage JsonUtilitiesTestsPackage(TEXT("/Script/JsonUtilitiesTests"));

namespace
{
	// Neither the transient nor the deprecated flag is among these, so the nine texts are written
	// by default.
	constexpr EPropertyFlags TextMember = CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_NativeAccessSpecifierPublic;
}

static FRecordDeclaration DeclareRequestRecord()
{
	using R = FConverterRequestRecord;
	return Record<R>(JsonUtilitiesTestsPackage, TEXT("ConverterRequestRecord"), STRUCT_Native)
		.Member(TEXT("walletAddress"), &R::walletAddress, TextMember)
		.Member(TEXT("contractAddress"), &R::contractAddress, TextMember)
		.Member(TEXT("tokenId"), &R::tokenId, TextMember)
		.Member(TEXT("contractMethodName"), &R::contractMethodName, TextMember)
		.Member(TEXT("trueOrFalse"), &R::trueOrFalse, TextMember)
		.Member(TEXT("fillerArgument"), &R::fillerArgument, TextMember)
		.Member(TEXT("pythonServerAddress"), &R::pythonServerAddress, TextMember)
		.Member(TEXT("operationType"), &R::operationType, TextMember)
		.Member(TEXT("requestVerb"), &R::requestVerb, TextMember);
}

static FRecordDeclaration DeclareInnerRecord()
{
	using R = FConverterInnerRecord;
	return Record<R>(JsonUtilitiesTestsPackage, TEXT("ConverterInnerRecord"), STRUCT_Native)
		.Member(TEXT("Label"), &R::Label, CPF_Edit)
		.Member(TEXT("bOn"), &R::bOn, CPF_Edit);
}

static FRecordDeclaration DeclareMixedRecord()
{
	using R = FConverterMixedRecord;
	// The flags here drive the selection tests: Transient and Deprecated members are left out when
	// writing, and SaveGame marks the one member that those tests select or skip.
	return Record<R>(JsonUtilitiesTestsPackage, TEXT("ConverterMixedRecord"), STRUCT_Native)
		.Member(TEXT("WalletAddress"), &R::WalletAddress, CPF_Edit)
		.Member(TEXT("tokenID"), &R::tokenID, CPF_Edit)
		.Member(TEXT("bFlag"), &R::bFlag, CPF_Edit)
		.Member(TEXT("Tags"), &R::Tags, CPF_Edit)
		.Member(TEXT("Inner"), &R::Inner, CPF_Edit)
		.Member(TEXT("Scratch"), &R::Scratch, CPF_Edit | CPF_Transient)
		.Member(TEXT("OldName"), &R::OldName, CPF_Edit | CPF_Deprecated)
		.Member(TEXT("Saved"), &R::Saved, CPF_Edit | CPF_SaveGame);
}

// The package's registrations, in their static-initialisation order.
static const TCompiledInRecord<FConverterRequestRecord> RequestRecordRegistration(&DeclareRequestRecord);
// Registered ahead of the mixed record, which holds one of these as its Inner member.
static const TCompiledInRecord<FConverterInnerRecord> InnerRecordRegistration(&DeclareInnerRecord);
static const TCompiledInRecord<FConverterMixedRecord> MixedRecordRegistration(&DeclareMixedRecord);

UScriptStruct* FConverterRequestRecord::StaticStruct() { return TCompiledInRecord<FConverterRequestRecord>::StaticStruct(); }
UScriptStruct* FConverterInnerRecord::StaticStruct() { return TCompiledInRecord<FConverterInnerRecord>::StaticStruct(); }
UScriptStruct* FConverterMixedRecord::StaticStruct() { return TCompiledInRecord<FConverterMixedRecord>::StaticStruct(); }
