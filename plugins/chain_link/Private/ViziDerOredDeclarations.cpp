/*
 * Describes the plug-in's records, event signature and component class to the reflection system.
 * Each function returns a description that pairs a name in text with a C++ member or exec
 * function; the registrations hold the functions' addresses. The names matter at run time: JSON
 * conversion, function lookup and event binding go by them, so renaming a C++ member alone changes
 * none of these.
 */
#include "ViziDerOredDeclarations.h"

#include "AvaxManager.h"

// Constant initialisation makes the package ready before the registrations in another source file
// run, whatever order the files initialise in. For the same reason it holds the address of a
// getter, not the signature function itself.
constinit FCompiledInPackage ViziDerOredPackage(TEXT("/Script/ViziDerOred"), {&FPythonServerResponseReceivedDelegate::GetSignatureFunction});

namespace
{
	// Every member of the three records: editable on defaults only, read and written by scripts, public.
	constexpr EPropertyFlags RecordMember = CPF_Edit | CPF_BlueprintVisible | CPF_DisableEditOnInstance | CPF_NativeAccessSpecifierPublic;
	// A plain value parameter.
	constexpr EPropertyFlags ValueParm = CPF_Parm | CPF_NativeAccessSpecifierPublic;
	constexpr EStructFlags RecordFlags = STRUCT_Native | STRUCT_RequiredAPI;
}

FRecordDeclaration DeclarePythonServerRequestData()
{
	using R = FPythonServerRequestData;
	// BuildBody converts this record by reflection, so a member added here also enters the JSON
	// body sent to the server; the URL segments are listed by hand in BuildUrl.
	return Record<R>(ViziDerOredPackage, TEXT("PythonServerRequestData"), RecordFlags)
		.Member(TEXT("walletAddress"), &R::walletAddress, RecordMember)
		.Member(TEXT("contractAddress"), &R::contractAddress, RecordMember)
		.Member(TEXT("tokenId"), &R::tokenId, RecordMember)
		.Member(TEXT("contractMethodName"), &R::contractMethodName, RecordMember)
		.Member(TEXT("trueOrFalse"), &R::trueOrFalse, RecordMember)
		.Member(TEXT("fillerArgument"), &R::fillerArgument, RecordMember)
		.Member(TEXT("pythonServerAddress"), &R::pythonServerAddress, RecordMember)
		.Member(TEXT("operationType"), &R::operationType, RecordMember)
		.Member(TEXT("requestVerb"), &R::requestVerb, RecordMember);
}

FRecordDeclaration DeclarePythonServerResponseData()
{
	using R = FPythonServerResponseData;
	return Record<R>(ViziDerOredPackage, TEXT("PythonServerResponseData"), RecordFlags)
		.Member(TEXT("walletAddress"), &R::walletAddress, RecordMember)
		.Member(TEXT("contractAddress"), &R::contractAddress, RecordMember)
		.Member(TEXT("data"), &R::data, RecordMember)
		.Member(TEXT("contractMethodName"), &R::contractMethodName, RecordMember)
		.Member(TEXT("operationType"), &R::operationType, RecordMember);
}

FRecordDeclaration DeclarePythonServerUriResponseData()
{
	using R = FPythonServerUriResponseData;
	// These names are matched against the JSON inside the answer's "data" text, case aside: a
	// "breed" key fills Breed.
	return Record<R>(ViziDerOredPackage, TEXT("PythonServerUriResponseData"), RecordFlags)
		.Member(TEXT("name"), &R::name, RecordMember)
		.Member(TEXT("description"), &R::description, RecordMember)
		.Member(TEXT("external_url"), &R::external_url, RecordMember)
		.Member(TEXT("image"), &R::image, RecordMember)
		.Member(TEXT("Breed"), &R::Breed, RecordMember)
		.Member(TEXT("Color"), &R::Color, RecordMember)
		.Member(TEXT("Speed"), &R::Speed, RecordMember)
		.Member(TEXT("Endurance"), &R::Endurance, RecordMember)
		.Member(TEXT("Luck"), &R::Luck, RecordMember)
		.Member(TEXT("RawTraits"), &R::RawTraits, RecordMember)
		.Member(TEXT("isOrigin"), &R::isOrigin, RecordMember)
		.Member(TEXT("updatestatus"), &R::updatestatus, RecordMember);
}

FSignatureDeclaration DeclarePythonServerResponseReceivedDelegate()
{
	// Order and types must agree with the delegate macro in AvaxManager.h and with
	// UChainLinkEventPrinter's PrintEvent, which reads the same parameter block through its own
	// declaration.
	return Signature(ViziDerOredPackage, TEXT("PythonServerResponseReceivedDelegate__DelegateSignature"),
		FUNC_MulticastDelegate | FUNC_Public | FUNC_Delegate, {
			Param<FString>(TEXT("Result"), ValueParm),
			Param<FPythonServerResponseData>(TEXT("data"), ValueParm),
			Param<FPythonServerUriResponseData>(TEXT("uriData"), ValueParm),
		});
}

FClassDeclaration DeclareAvaxManager()
{
	// The text "ServerGetAvaxBlockchainData" must equal the registered name that
	// FindFunctionChecked looks up. FUNC_Net with FUNC_NetServer lets ProcessEvent carry that call
	// to the server; GetAvaxBlockchainData has neither flag and runs where it is called.
	return Class<UAvaxManager>(ViziDerOredPackage, TEXT("AvaxManager"), CLASS_RequiredAPI)
		.Property(TEXT("OnPythonServerResponseReceivedEvent"), &UAvaxManager::OnPythonServerResponseReceivedEvent,
			CPF_BlueprintAssignable | CPF_InstancedReference | CPF_NativeAccessSpecifierPublic)
		.Function(TEXT("GetAvaxBlockchainData"), FUNC_Final | FUNC_Native | FUNC_Public | FUNC_BlueprintCallable,
			&UAvaxManager::execGetAvaxBlockchainData, {
				Param<FPythonServerRequestData>(TEXT("pythonServerRequestData"), ValueParm),
			})
		.Function(TEXT("ServerGetAvaxBlockchainData"),
			FUNC_Net | FUNC_NetReliable | FUNC_Native | FUNC_Event | FUNC_Public | FUNC_NetServer | FUNC_NetValidate,
			&UAvaxManager::execServerGetAvaxBlockchainData, {
				Param<FPythonServerRequestData>(TEXT("pythonServerRequestData"), ValueParm),
			});
}
