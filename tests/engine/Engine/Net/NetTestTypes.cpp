/*
 * Implements and registers the reflected types that the network tests use. A call to ServerSubmit
 * packs its record into a parameter block and goes through ProcessEvent; execServerSubmit unpacks
 * the record, validates it and passes it on to ServerSubmit_Implementation. The Declare functions
 * describe the members and functions of the types, and the static registration objects near the
 * end tie those descriptions to the C++ types.
 */
#include "NetTestTypes.h"

void UNetTestComponent::ServerSubmit(const FNetTestRecord& Record)
{
	FFunctionParams Parms(FindFunctionChecked(FName(TEXT("ServerSubmit"))));
	Parms.Set<FNetTestRecord>(0, Record);
	ProcessEvent(FindFunctionChecked(FName(TEXT("ServerSubmit"))), Parms.GetData());
}

bool UNetTestComponent::ServerSubmit_Validate(const FNetTestRecord& Record)
{
	return Record.Verb != RefusedVerb;
}

DEFINE_FUNCTION(UNetTestComponent::execServerSubmit)
{
	// Parameters are read in declared order, and P_FINISH has to come before the body runs, as it
	// ends the reading of the parameters.
	P_GET_STRUCT(FNetTestRecord, Record);
	P_FINISH;
	if (!P_THIS->ServerSubmit_Validate(Record))
	{
		// The return after this call matters: a refused record must not reach the implementation,
		// so Received stays as it was.
		RPC_ValidateFailed(TEXT("ServerSubmit_Validate"));
		return;
	}
	P_THIS->ServerSubmit_Implementation(Record);
}

DEFINE_FUNCTION(UNetTestComponent::execLocalOnly)
{
	P_FINISH;
	P_THIS->LocalOnly();
}

// constinit guarantees constant initialization, so the package is ready before the static
// registrations below are constructed.
constinit FCompiledInPackage NetTestsPackage(TEXT("/Script/NetTests"));

static FRecordDeclaration DeclareNetTestInner()
{
	using R = FNetTestInner;
	return Record<R>(NetTestsPackage, TEXT("NetTestInner"))
		.Member(TEXT("Label"), &R::Label, CPF_Edit)
		.Member(TEXT("bFlag"), &R::bFlag, CPF_Edit);
}

// Keep the order of the struct: members travel in it, and the byte offsets in the parameter tests
// expect a text first.
static FRecordDeclaration DeclareNetTestRecord()
{
	using R = FNetTestRecord;
	return Record<R>(NetTestsPackage, TEXT("NetTestRecord"))
		.Member(TEXT("Address"), &R::Address, CPF_Edit)
		.Member(TEXT("Verb"), &R::Verb, CPF_Edit)
		.Member(TEXT("bEnabled"), &R::bEnabled, CPF_Edit)
		.Member(TEXT("Tags"), &R::Tags, CPF_Edit)
		.Member(TEXT("Inner"), &R::Inner, CPF_Edit);
}

static FClassDeclaration DeclareNetTestComponent()
{
	return Class<UNetTestComponent>(NetTestsPackage, TEXT("NetTestComponent"))
		.Function(TEXT("ServerSubmit"), FUNC_Net | FUNC_NetReliable | FUNC_NetServer | FUNC_NetValidate | FUNC_Native | FUNC_Event | FUNC_Public,
			&UNetTestComponent::execServerSubmit, {
				Param<FNetTestRecord>(TEXT("Record"), CPF_Parm),
			})
		.Function(TEXT("LocalOnly"), FUNC_Native | FUNC_Public, &UNetTestComponent::execLocalOnly, {});
}

static FClassDeclaration DeclareNetTestInnerComponent()
{
	return Class<UNetTestInnerComponent>(NetTestsPackage, TEXT("NetTestInnerComponent"));
}

// The parameter tests address these by index, from 0 for Text to 4 for ReturnValue, so a new order
// has to be matched there. CPF_ReturnParm marks the one value that is not sent.
static FClassDeclaration DeclareNetTestSignatures()
{
	return Class<UNetTestSignatures>(NetTestsPackage, TEXT("NetTestSignatures"))
		.Function(TEXT("Everything"), FUNC_Native | FUNC_Public, &UNetTestSignatures::execNone, {
			Param<FString>(TEXT("Text"), CPF_Parm),
			Param<bool>(TEXT("bYes"), CPF_Parm),
			Param<FNetTestRecord>(TEXT("Record"), CPF_Parm),
			Param<TArray<FNetTestRecord>>(TEXT("Records"), CPF_Parm),
			Param<bool>(TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm),
		});
}

// The name given here keeps the U prefix, while the one in the class declaration leaves it out.
static const TCompiledInClass<UNetTestComponent> NetTestComponentRegistration(TEXT("UNetTestComponent"), &DeclareNetTestComponent);
static const TCompiledInClass<UNetTestInnerComponent> NetTestInnerComponentRegistration(TEXT("UNetTestInnerComponent"), &DeclareNetTestInnerComponent);
static const TCompiledInClass<UNetTestSignatures> NetTestSignaturesRegistration(TEXT("UNetTestSignatures"), &DeclareNetTestSignatures);
static const TCompiledInRecord<FNetTestInner> NetTestInnerRegistration(&DeclareNetTestInner);
static const TCompiledInRecord<FNetTestRecord> NetTestRecordRegistration(&DeclareNetTestRecord);

UClass* UNetTestComponent::StaticClass() { return TCompiledInClass<UNetTestComponent>::StaticClass(); }
UClass* UNetTestInnerComponent::StaticClass() { return TCompiledInClass<UNetTestInnerComponent>::StaticClass(); }
UClass* UNetTestSignatures::StaticClass() { return TCompiledInClass<UNetTestSignatures>::StaticClass(); }
UScriptStruct* FNetTestInner::StaticStruct() { return TCompiledInRecord<FNetTestInner>::StaticStruct(); }
UScriptStruct* FNetTestRecord::StaticStruct() { return TCompiledInRecord<FNetTestRecord>::StaticStruct(); }
