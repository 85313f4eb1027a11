// The plug-in's registrations, in their static-initialisation order: the module, the server
// call's name, the classes (class, then class object), then the records (deferred registration,
// then record operations). One file, so that the order is the order of these lines.
#include "AvaxManager.h"
#include "Modules/ModuleManager.h"
#include "ViziDerOredDeclarations.h"
#include "ViziDerOredFunctionLibrary.h"
#include "ViziDerOredModule.h"

IMPLEMENT_MODULE(FViziDerOredModule, ViziDerOred)

const FCompiledInName NAME_UAvaxManager_ServerGetAvaxBlockchainData(TEXT("ServerGetAvaxBlockchainData"));

static const TCompiledInClass<UAvaxManager> AvaxManagerRegistration(TEXT("UAvaxManager"), &DeclareAvaxManager);
static const TCompiledInClass<UViziDerOredFunctionLibrary> FunctionLibraryRegistration(TEXT("UViziDerOredFunctionLibrary"), &DeclareViziDerOredFunctionLibrary);

static const TCompiledInRecord<FPythonServerUriResponseData> UriResponseDataRegistration(&DeclarePythonServerUriResponseData);
static const TCompiledInRecord<FPythonServerResponseData> ResponseDataRegistration(&DeclarePythonServerResponseData);
static const TCompiledInRecord<FPythonServerRequestData> RequestDataRegistration(&DeclarePythonServerRequestData);

static constinit FCompiledInSignature ResponseReceivedSignature(&DeclarePythonServerResponseReceivedDelegate);

UClass* UAvaxManager::StaticClass() { return TCompiledInClass<UAvaxManager>::StaticClass(); }
UScriptStruct* FPythonServerRequestData::StaticStruct() { return TCompiledInRecord<FPythonServerRequestData>::StaticStruct(); }
UScriptStruct* FPythonServerResponseData::StaticStruct() { return TCompiledInRecord<FPythonServerResponseData>::StaticStruct(); }
UScriptStruct* FPythonServerUriResponseData::StaticStruct() { return TCompiledInRecord<FPythonServerUriResponseData>::StaticStruct(); }
UFunction* FPythonServerResponseReceivedDelegate::GetSignatureFunction() { return ResponseReceivedSignature.Get(); }
