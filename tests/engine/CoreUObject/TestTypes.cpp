/*
 * Implements the test handler and declares the package's types to the reflection system by hand.
 * Each Declare function describes one type, a static registration takes that function's address,
 * and the StaticClass, StaticStruct and GetSignatureFunction bodies at the end fetch the built
 * description from its registration. A reflected call arrives in an exec function, which unpacks
 * the parameters in order and passes them to the native method. What the handler receives lands in
 * one static list that the tests read back.
 */
#include "TestTypes.h"

void UTestHandler::OnEvent(FString Message, FTestRecord Record)
{
	// Logged before the action runs, so this call precedes whatever calls the action itself
	// causes.
	Calls.Add(FCall{GetName(), Message, Record});
	if (void (*Action)(UTestHandler*) = DuringNextCall)
	{
		// Cleared before the action runs, so an action that broadcasts again does not start itself
		// over, and one that sets a new action keeps it.
		DuringNextCall = nullptr;
		Action(this);
	}
}

void UTestHandler::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	// DeclareTestHandler does not list Held as a property, so this report is what makes the held
	// object reachable.
	Collector.AddReferencedObject(Held);
}

DEFINE_FUNCTION(UTestHandler::execOnEvent)
{
	// The reads must follow the order and types of the Param list in DeclareTestHandler, with
	// P_FINISH after the last of them.
	P_GET_PROPERTY(FStrProperty, Message);
	P_GET_STRUCT(FTestRecord, Record);
	P_FINISH;
	P_THIS->OnEvent(Message, Record);
}

DEFINE_FUNCTION(UTestHandler::execOnMismatched)
{
	// Takes the message alone, one parameter fewer than FTestEvent passes, which is why the
	// delegate tests expect a binding to it to be refused.
	P_GET_PROPERTY(FStrProperty, Message);
	P_FINISH;
}

constinit FCompiledInPackage CoreUObjectTestsPackage(TEXT("/Script/CoreUObjectTests"), {&FTestEvent::GetSignatureFunction});

static FSignatureDeclaration DeclareTestEvent()
{
	// Names, types and order must agree with the FTestEvent declaration and with OnEvent, or
	// handlers no longer match the event.
	return Signature(CoreUObjectTestsPackage, TEXT("TestEvent__DelegateSignature"), FUNC_Public | FUNC_Delegate | FUNC_MulticastDelegate, {
		Param<FString>(TEXT("Message"), CPF_Parm),
		Param<FTestRecord>(TEXT("Record"), CPF_Parm),
	});
}

static FRecordDeclaration DeclareTestRecord()
{
	using R = FTestRecord;
	return Record<R>(CoreUObjectTestsPackage, TEXT("TestRecord"), STRUCT_Native)
		.Member(TEXT("Name"), &R::Name, CPF_Edit | CPF_BlueprintVisible)
		.Member(TEXT("bEnabled"), &R::bEnabled, CPF_Edit)
		.Member(TEXT("Tags"), &R::Tags, CPF_Edit);
}

static FClassDeclaration DeclareTestHandler()
{
	return Class<UTestHandler>(CoreUObjectTestsPackage, TEXT("TestHandler"))
		.Property(TEXT("OnTest"), &UTestHandler::OnTest, CPF_BlueprintAssignable | CPF_NativeAccessSpecifierPublic)
		.Function(TEXT("OnEvent"), FUNC_Native | FUNC_Public, &UTestHandler::execOnEvent, {
			Param<FString>(TEXT("Message"), CPF_Parm),
			Param<FTestRecord>(TEXT("Record"), CPF_Parm),
		})
		.Function(TEXT("OnMismatched"), FUNC_Native | FUNC_Public, &UTestHandler::execOnMismatched, {
			Param<FString>(TEXT("Message"), CPF_Parm),
		});
}

static FClassDeclaration DeclareTestInner()
{
	return Class<UTestInner>(CoreUObjectTestsPackage, TEXT("TestInner")).Within<UTestHandler>();
}

// The package's registrations, in their static-initialisation order.
static const FCompiledInName NAME_OnEvent(TEXT("OnEvent"));
// ReflectionTest compares the recorded order of these registrations, so moving a line here changes
// its expected text.
static const TCompiledInClass<UTestHandler> TestHandlerRegistration(TEXT("UTestHandler"), &DeclareTestHandler);
static const TCompiledInClass<UTestInner> TestInnerRegistration(TEXT("UTestInner"), &DeclareTestInner);
static const TCompiledInRecord<FTestRecord> TestRecordRegistration(&DeclareTestRecord);

static constinit FCompiledInSignature TestEventSignature(&DeclareTestEvent);

UClass* UTestHandler::StaticClass() { return TCompiledInClass<UTestHandler>::StaticClass(); }
UClass* UTestInner::StaticClass() { return TCompiledInClass<UTestInner>::StaticClass(); }
UScriptStruct* FTestRecord::StaticStruct() { return TCompiledInRecord<FTestRecord>::StaticStruct(); }
UFunction* FTestEvent::GetSignatureFunction() { return TestEventSignature.Get(); }
