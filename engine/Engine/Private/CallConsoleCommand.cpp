#include "Engine/World.h"
#include "Engine/ObjectReference.h"
#include "Misc/CommandLine.h"
#include "Misc/Exec.h"
#include "UObject/PropertyText.h"
#include "UObject/Stack.h"

namespace
{
	// Splits on blanks outside double quotes and parentheses, so "(a=1, b=\"x y\")" stays one argument.
	TArray<FString> SplitArguments(const FString& Text)
	{
		TArray<FString> Out;
		FString Current;
		int32 Depth = 0;
		bool bQuoted = false;
		for (int32 I = 0; I < Text.Len(); ++I)
		{
			const TCHAR C = Text[I];
			if (bQuoted && C == TEXT('\\') && I + 1 < Text.Len())
			{
				Current += C;
				Current += Text[++I];
				continue;
			}
			if (C == TEXT('"')) bQuoted = !bQuoted;
			else if (!bQuoted && C == TEXT('(')) ++Depth;
			else if (!bQuoted && C == TEXT(')') && Depth > 0) --Depth;
			if (!bQuoted && Depth == 0 && (C == TEXT(' ') || C == TEXT('\t')))
			{
				if (!Current.IsEmpty()) Out.Add(Current);
				Current = FString();
				continue;
			}
			Current += C;
		}
		if (!Current.IsEmpty()) Out.Add(Current);
		return Out;
	}

	/**
	 * `call OBJECT FUNCTION [ARG ...]`: calls a reflected function through ProcessEvent, each
	 * argument in the engine's text form in declared order (parameters not given keep their
	 * defaults), and prints the return value, if any, as "call: <Function> returned <value>".
	 * OBJECT as FindObjectByReference reads it; a class stands for its default object.
	 */
	class FCallConsoleCommand final : public FSelfRegisteringExec
	{
	public:
		bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
		{
			const TCHAR* Stream = Cmd;
			if (!FParse::Command(Stream, TEXT("call"))) return false;
			const TArray<FString> Words = SplitArguments(FString(Stream));
			if (Words.Num() < 2)
			{
				Ar.Log(TEXT("call: use: call OBJECT FUNCTION [ARG ...]"));
				return true;
			}
			UObject* Object = FindObjectByReference(GWorld, Words[0]);
			if (!Object)
			{
				Ar.Log(TEXT("call: no object '") + Words[0] + TEXT("'"));
				return true;
			}
			UFunction* Function = Object->FindFunction(FName(*Words[1]));
			if (!Function)
			{
				Ar.Log(TEXT("call: ") + Object->GetClass()->GetName() + TEXT(" has no function '") + Words[1] + TEXT("'"));
				return true;
			}

			FFunctionParams Parms(Function);
			FProperty* ReturnValue = nullptr;
			int32 Next = 2;
			for (FProperty* Param : Parms.GetParameters())
			{
				if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
				{
					ReturnValue = Param;
					continue;
				}
				if (Next >= Words.Num()) continue;
				FString Error;
				if (!PropertyText::Import(Param, Words[Next], Param->ContainerPtrToValuePtr(Parms.GetData()), &Error))
				{
					Ar.Log(TEXT("call: argument ") + Param->GetName() + TEXT(": ") + Error);
					return true;
				}
				++Next;
			}
			if (Next < Words.Num())
			{
				Ar.Log(TEXT("call: ") + Words[1] + TEXT(" takes fewer arguments than given"));
				return true;
			}
			Object->ProcessEvent(Function, Parms.GetData());
			if (ReturnValue)
				Ar.Log(TEXT("call: ") + Function->GetName() + TEXT(" returned ") + PropertyText::Export(ReturnValue, ReturnValue->ContainerPtrToValuePtr(Parms.GetData())));
			return true;
		}
	};
}

void RegisterCallConsoleCommand()
{
	static FCallConsoleCommand Command;
}
