/*
 * Lets scripts start the API server program that lies under the project's content directory. The
 * call does not wait for the server, and its true result says that a start was requested, not that
 * the server is ready.
 */
#include "ViziDerOredFunctionLibrary.h"

#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "UObject/Stack.h"
#include "ViziDerOredDeclarations.h"

bool UViziDerOredFunctionLibrary::StartPythonApiServer()
{
	const FString ServerPath = FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir()) + TEXT("ApiServer/VuzEraridodoziVurude.exe");
	uint32 ProcessId = 0;
	// The flags ask for a process that is not detached and shows no window; no working directory
	// or pipes are given.
	FProcHandle Server = FPlatformProcess::CreateProc(*ServerPath, TEXT(""), false, false, true, &ProcessId, 0, nullptr, nullptr, nullptr);
	// Nothing of the server is kept; once closed, the process layer reaps it when it ends.
	FPlatformProcess::CloseProc(Server);
	return true;
}

DEFINE_FUNCTION(UViziDerOredFunctionLibrary::execStartPythonApiServer)
{
	P_FINISH;
	*static_cast<bool*>(RESULT_PARAM) = StartPythonApiServer();
}

FClassDeclaration DeclareViziDerOredFunctionLibrary()
{
	// The ReturnValue entry describes the bool that the exec function writes through RESULT_PARAM.
	return Class<UViziDerOredFunctionLibrary>(ViziDerOredPackage, TEXT("ViziDerOredFunctionLibrary"), CLASS_RequiredAPI)
		.Function(TEXT("StartPythonApiServer"), FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable,
			&UViziDerOredFunctionLibrary::execStartPythonApiServer, {
				Param<bool>(TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm),
			});
}

UClass* UViziDerOredFunctionLibrary::StaticClass() { return TCompiledInClass<UViziDerOredFunctionLibrary>::StaticClass(); }
