// The registration of the game module's script package "/Script/Zantrel" and its one class.
// Included by the module's own unit, after the module's registration: both register during static
// initialisation, and only within one unit is their order fixed.

#include "TextFileManager.h"
#include "UObject/Reflection.h"

constinit FCompiledInPackage ZantrelScriptPackage(TEXT("/Script/Zantrel"));

static FClassDeclaration DeclareTextFileManager()
{
	return Class<UTextFileManager>(ZantrelScriptPackage, TEXT("TextFileManager"), CLASS_RequiredAPI)
		.Function(TEXT("SaveArrayText"), FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Private | FUNC_BlueprintCallable,
			&UTextFileManager::execSaveArrayText, {
				Param<FString>(TEXT("SaveDirectory"), CPF_Parm),
				Param<FString>(TEXT("FileName"), CPF_Parm),
				Param<TArray<FString>>(TEXT("SaveText"), CPF_Parm, TEXT("SaveText")),
				Param<bool>(TEXT("AllowOverWriting"), CPF_Parm),
				Param<bool>(TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm),
			});
}
static const TCompiledInClass<UTextFileManager> TextFileManagerRegistration(TEXT("UTextFileManager"), &DeclareTextFileManager);
UClass* UTextFileManager::StaticClass() { return TCompiledInClass<UTextFileManager>::StaticClass(); }
