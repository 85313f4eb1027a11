#pragma once

// The reflected declarations of the package /Script/ViziDerOred (built at start-up); the
// registrations that hand them to the engine are in ViziDerOredRegistrations.cpp.
#include "UObject/Reflection.h"

extern FCompiledInPackage ViziDerOredPackage;
/** The engine name of the server call, made once during static initialisation. */
extern const FCompiledInName NAME_UAvaxManager_ServerGetAvaxBlockchainData;

FClassDeclaration DeclareAvaxManager();
FClassDeclaration DeclareViziDerOredFunctionLibrary();
FRecordDeclaration DeclarePythonServerRequestData();
FRecordDeclaration DeclarePythonServerResponseData();
FRecordDeclaration DeclarePythonServerUriResponseData();
FSignatureDeclaration DeclarePythonServerResponseReceivedDelegate();
