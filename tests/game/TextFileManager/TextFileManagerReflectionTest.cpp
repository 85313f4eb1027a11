/*
 * Checks how UTextFileManager appears to the reflection system: when its class registers, how the
 * class and its function are described, and that a call through ProcessEvent reads its arguments
 * and delivers the result. The tests that need the function get it from SaveArrayTextFunction,
 * which also processes pending registrations. The scripted call addresses its parameters by index,
 * in the order that the shape test pins down: 0 to 3 are arguments and 4 is the result.
 */
#include "TextFileManager.h"

#include "Containers/StringConv.h"
#include "FileTestSupport.h"
#include "Modules/ModuleManager.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/Reflection.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

using namespace FileTest;

namespace
{
	UFunction* SaveArrayTextFunction()
	{
		// Processes the classes still waiting for registration, so that the lookup below does not
		// depend on which test ran first.
		ProcessNewlyLoadedUObjects();
		return UTextFileManager::StaticClass()->FindFunctionByName(FName(TEXT("SaveArrayText")));
	}
}

// The game module registers, then its class (both in the module's one unit).
TEST(TextFileManagerReflectionTest, TheClassRegistersAfterTheGameModule)
{
	const int32 GameModule = FModuleManager::Get().GetStaticallyLinkedModuleNames().Find(FName(TEXT("Zantrel")));
	ASSERT_NE(GameModule, INDEX_NONE);
	const FCompiledInRegistration* Registration = GetCompiledInRegistrations().FindByPredicate([](const FCompiledInRegistration& R) {
		return R.Kind == ECompiledInKind::Class && R.Name == FString(TEXT("UTextFileManager"));
	});
	ASSERT_NE(Registration, nullptr);
	EXPECT_EQ(Registration->Package, FString(TEXT("/Script/Zantrel")));
	// This compares a count with an index: a module at index 2 needs a count of at least 3, which
	// means it was already listed when the class registered.
	EXPECT_GT(Registration->ModulesRegisteredBefore, GameModule);
}

TEST(TextFileManagerReflectionTest, ScriptsSeeTheClassAndItsOneFunctionAsDeclared)
{
	// Fetched before the class is examined, because this call also processes the pending
	// registrations.
	UFunction* Function = SaveArrayTextFunction();
	UClass* Class = UTextFileManager::StaticClass();
	EXPECT_EQ(Class->GetName(), FString(TEXT("TextFileManager")));
	EXPECT_EQ(Class->GetPackage()->GetName(), FString(TEXT("/Script/Zantrel")));
	EXPECT_EQ(Class->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
	EXPECT_EQ(Class->ClassConfigName, FName(TEXT("Engine")));
	EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));
	ASSERT_EQ(Class->GetOwnFunctions().Num(), 1);
	ASSERT_NE(Function, nullptr);
	EXPECT_EQ(Function->FunctionFlags, FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Private | FUNC_BlueprintCallable);

	struct Case { const TCHAR* Name; const TCHAR* Kind; EPropertyFlags Flags; };
	const Case Cases[] = {
		{TEXT("SaveDirectory"), TEXT("StrProperty"), CPF_Parm},
		{TEXT("FileName"), TEXT("StrProperty"), CPF_Parm},
		{TEXT("SaveText"), TEXT("ArrayProperty"), CPF_Parm},
		{TEXT("AllowOverWriting"), TEXT("BoolProperty"), CPF_Parm},
		{TEXT("ReturnValue"), TEXT("BoolProperty"), CPF_Parm | CPF_OutParm | CPF_ReturnParm},
	};
	const TArray<FProperty*>& Params = Function->GetOwnProperties();
	// Fatal on a mismatch, because the loop indexes Cases by parameter and the checks after it use
	// Params[2] and Params[4].
	ASSERT_EQ(Params.Num(), int32(std::size(Cases)));
	for (int32 I = 0; I < Params.Num(); ++I)
	{
		SCOPED_TRACE(ToUtf8(FString(Cases[I].Name)));
		EXPECT_EQ(Params[I]->GetName(), FString(Cases[I].Name));
		EXPECT_EQ(FString(Params[I]->GetClassName()), FString(Cases[I].Kind));
		EXPECT_EQ(Params[I]->GetPropertyFlags(), Cases[I].Flags);
	}
	// Parameter 2 is the table's ArrayProperty; its inner property describes one element and bears
	// the array's own name.
	const FArrayProperty* Lines = static_cast<const FArrayProperty*>(Params[2]);
	EXPECT_EQ(Lines->Inner->GetName(), FString(TEXT("SaveText")));
	EXPECT_EQ(FString(Lines->Inner->GetClassName()), FString(TEXT("StrProperty")));
	EXPECT_EQ(Function->GetReturnProperty(), Params[4]);
}

TEST(TextFileManagerReflectionTest, AScriptCallReadsItsArgumentsAndGetsTheResult)
{
	UFunction* Function = SaveArrayTextFunction();
	ASSERT_NE(Function, nullptr);
	FScopedTempDir Temp;
	ASSERT_TRUE(std::filesystem::create_directory(Temp / "out"));

	// AllowOverWriting is a byte and not a bool, so that a row can hold the value 2.
	struct Case { const char* Name; uint8 AllowOverWriting; bool bExpected; std::string Bytes; };
	const Case Cases[] = {
		{"no overwriting: the file stays", 0, false, "old"},
		// A script's bool is true when it is not zero, whatever its bits.
		{"overwriting given as 2", 2, true, "a\r\nb\r\n"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_TRUE(WriteBytes(Temp / "out/f.txt", "old"));
		FFunctionParams Params(Function);
		Params.Set(0, FromUtf8(Temp / "out"));
		Params.Set(1, FString(TEXT("f.txt")));
		Params.Set(2, TArray<FString>{FString(TEXT("a")), FString(TEXT("b"))});
		// Copies the raw byte into the bool's slot. Assigning 2 as a bool would store true as
		// usual, and the unusual bits would never reach the call.
		std::memcpy(&Params.Get<bool>(3), &C.AllowOverWriting, 1);
		// Starts the result at the opposite of what is expected, so a call that leaves the slot
		// alone fails.
		Params.Set(4, !C.bExpected);
		UTextFileManager::StaticClass()->GetDefaultObject()->ProcessEvent(Function, Params.GetData());
		EXPECT_EQ(Params.Get<bool>(4), C.bExpected);
		EXPECT_EQ(ReadBytes(Temp / "out/f.txt"), C.Bytes);
	}
}
