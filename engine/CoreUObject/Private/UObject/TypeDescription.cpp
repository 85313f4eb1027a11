/*
 * Turns reflected types into JSON text, one object per line. DescribePackage collects the direct
 * children of a package, sorts each kind by name and appends classes, then structs, then delegate
 * signatures. Each line is built through FJsonLine: nested properties and functions are first made
 * into complete JSON strings and then inserted raw, while names and other text are quoted and
 * escaped.
 */
#include "UObject/TypeDescription.h"

#include "UObject/Class.h"
#include "UObject/ObjectFlagNames.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstdio>

namespace
{
	/** A small JSON object writer: members in the order they are added. */
	class FJsonLine
	{
	public:
		FJsonLine& Text(const TCHAR* Name, const FString& Value) { Key(Name); Quote(Value); return *this; }
		FJsonLine& Number(const TCHAR* Name, int64 Value) { Key(Name); Out.AppendInt(Value); return *this; }
		FJsonLine& Bool(const TCHAR* Name, bool Value) { Key(Name); Out.Append(Value ? TEXT("true") : TEXT("false")); return *this; }
		// Json is inserted without escaping, so it must already be a complete JSON value, such as
		// a result of Close or Array, or the word null.
		FJsonLine& Raw(const TCHAR* Name, const FString& Json) { Key(Name); Out.Append(Json); return *this; }
		FJsonLine& Texts(const TCHAR* Name, const TArray<FString>& Values)
		{
			Key(Name);
			Out.AppendChar(TCHAR('['));
			for (int32 I = 0; I < Values.Num(); ++I)
			{
				if (I > 0) Out.AppendChar(TCHAR(','));
				Quote(Values[I]);
			}
			Out.AppendChar(TCHAR(']'));
			return *this;
		}
		// Returns a closed copy and leaves Out open. At least one member must have been added,
		// because the opening brace is written by the first call of Key.
		FString Close() const { return Out + TEXT("}"); }

		static FString Array(const TArray<FString>& Objects) { return FString(TEXT("[")) + FString::Join(Objects, TEXT(",")) + TEXT("]"); }

	private:
		void Key(const TCHAR* Name)
		{
			// The first member opens the object and later ones are separated by commas: Number
			// with a and 1, then Bool with b and true, leaves {"a":1,"b":true in Out.
			Out.AppendChar(bFirst ? TCHAR('{') : TCHAR(','));
			bFirst = false;
			Quote(FString(Name));
			Out.AppendChar(TCHAR(':'));
		}
		void Quote(const FString& Value)
		{
			Out.AppendChar(TCHAR('"'));
			for (int32 I = 0; I < Value.Len(); ++I)
			{
				const TCHAR C = Value[I];
				if (C == TCHAR('"') || C == TCHAR('\\'))
				{
					Out.AppendChar(TCHAR('\\')).AppendChar(C);
				}
				else if (C < 0x20)
				{
					char Escape[8];
					std::snprintf(Escape, sizeof(Escape), "\\u%04x", unsigned(C));
					Out.Append(static_cast<const ANSICHAR*>(Escape));
				}
				else
				{
					Out.AppendChar(C);
				}
			}
			Out.AppendChar(TCHAR('"'));
		}

		FString Out;
		bool bFirst = true;
	};

	FString DescribeProperty(const FProperty* Property)
	{
		FJsonLine Line;
		Line.Text(TEXT("name"), Property->GetName())
			.Text(TEXT("property"), FString(Property->GetClassName()))
			.Text(TEXT("type"), Property->GetCPPType())
			.Texts(TEXT("flags"), FlagNames::Of(Property->GetPropertyFlags()));
		if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
			Line.Text(TEXT("struct"), Struct->Struct->GetPathName());
		// The element property goes through this same function, so an array of structs gets an
		// inner object that carries its own struct path.
		if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			Line.Raw(TEXT("inner"), DescribeProperty(Array->Inner));
		// An event without a signature function still gets the key, with an empty string as its
		// value.
		if (const FMulticastInlineDelegateProperty* Event = CastField<FMulticastInlineDelegateProperty>(Property))
			Line.Text(TEXT("signature"), Event->SignatureFunction ? Event->SignatureFunction->GetPathName() : FString());
		return Line.Close();
	}

	// Lists own properties in declared order. Inherited ones are left out and can be reached
	// through the super path; for a function the list is its parameters, the return value
	// included.
	FString DescribeProperties(const UStruct* Struct)
	{
		TArray<FString> Items;
		for (const FProperty* Property : Struct->GetOwnProperties()) Items.Add(DescribeProperty(Property));
		return FJsonLine::Array(Items);
	}

	FString DescribeFunction(const UFunction* Function)
	{
		return FJsonLine()
			.Text(TEXT("name"), Function->GetName())
			.Texts(TEXT("flags"), FlagNames::Of(Function->FunctionFlags))
			.Raw(TEXT("params"), DescribeProperties(Function))
			.Close();
	}

	FString DescribeOps(const ICppStructOps* Ops)
	{
		// A struct without a native type gives JSON null, which a reader can tell from an object
		// whose answers are all false.
		if (!Ops) return FString(TEXT("null"));
		// For operations made by TCppStructOps only Destructor, Copy and PlainOldData can be true:
		// it answers false to both constructor questions and leaves the rest at the base class's
		// default of false.
		return FJsonLine()
			.Bool(TEXT("NoopConstructor"), Ops->HasNoopConstructor())
			.Bool(TEXT("ZeroConstructor"), Ops->HasZeroConstructor())
			.Bool(TEXT("Destructor"), Ops->HasDestructor())
			.Bool(TEXT("Copy"), Ops->HasCopy())
			.Bool(TEXT("PlainOldData"), Ops->IsPlainOldData())
			.Bool(TEXT("Serializer"), Ops->HasSerializer())
			.Bool(TEXT("StructuredSerializer"), Ops->HasStructuredSerializer())
			.Bool(TEXT("PostSerialize"), Ops->HasPostSerialize())
			.Bool(TEXT("NetSerializer"), Ops->HasNetSerializer())
			.Bool(TEXT("NetSharedSerialization"), Ops->HasNetSharedSerialization())
			.Bool(TEXT("NetDeltaSerializer"), Ops->HasNetDeltaSerializer())
			.Bool(TEXT("PostScriptConstruct"), Ops->HasPostScriptConstruct())
			.Bool(TEXT("Identical"), Ops->HasIdentical())
			.Bool(TEXT("ExportTextItem"), Ops->HasExportTextItem())
			.Bool(TEXT("ImportTextItem"), Ops->HasImportTextItem())
			.Bool(TEXT("AddStructReferencedObjects"), Ops->HasAddStructReferencedObjects())
			.Bool(TEXT("SerializeFromMismatchedTag"), Ops->HasSerializeFromMismatchedTag())
			.Bool(TEXT("StructuredSerializeFromMismatchedTag"), Ops->HasStructuredSerializeFromMismatchedTag())
			.Bool(TEXT("GetTypeHash"), Ops->HasGetTypeHash())
			.Close();
	}

	template <class T>
	void SortByName(TArray<T*>& Objects)
	{
		// Sorting makes the order of the lines independent of the order in which the objects were
		// created.
		Objects.Sort([](const T* A, const T* B) { return A->GetName() < B->GetName(); });
	}
}

namespace TypeDescription
{
	FString Describe(UClass* Class)
	{
		TArray<FString> Functions;
		for (const UFunction* Function : Class->GetOwnFunctions()) Functions.Add(DescribeFunction(Function));
		return FJsonLine()
			.Text(TEXT("kind"), FString(TEXT("class")))
			.Text(TEXT("name"), Class->GetName())
			.Text(TEXT("path"), Class->GetPathName())
			.Text(TEXT("super"), Class->GetSuperClass() ? Class->GetSuperClass()->GetPathName() : FString())
			.Text(TEXT("within"), Class->ClassWithin ? Class->ClassWithin->GetPathName() : FString())
			.Text(TEXT("config"), Class->ClassConfigName.ToString())
			.Texts(TEXT("flags"), FlagNames::Of(Class->ClassFlags))
			.Raw(TEXT("properties"), DescribeProperties(Class))
			.Raw(TEXT("functions"), FJsonLine::Array(Functions))
			.Close();
	}

	FString Describe(UScriptStruct* Struct)
	{
		return FJsonLine()
			.Text(TEXT("kind"), FString(TEXT("struct")))
			.Text(TEXT("name"), Struct->GetName())
			.Text(TEXT("path"), Struct->GetPathName())
			.Text(TEXT("super"), Struct->GetSuperStruct() ? Struct->GetSuperStruct()->GetPathName() : FString())
			.Texts(TEXT("flags"), FlagNames::Of(Struct->StructFlags))
			.Number(TEXT("size"), Struct->GetPropertiesSize())
			.Number(TEXT("alignment"), Struct->GetMinAlignment())
			.Raw(TEXT("ops"), DescribeOps(Struct->GetCppStructOps()))
			.Raw(TEXT("members"), DescribeProperties(Struct))
			.Close();
	}

	FString DescribeSignature(UFunction* Signature)
	{
		return FJsonLine()
			.Text(TEXT("kind"), FString(TEXT("delegate")))
			.Text(TEXT("name"), Signature->GetName())
			.Text(TEXT("path"), Signature->GetPathName())
			.Texts(TEXT("flags"), FlagNames::Of(Signature->FunctionFlags))
			.Raw(TEXT("params"), DescribeProperties(Signature))
			.Close();
	}

	// An unknown package gives false with OutError set and OutLines untouched. Lines are appended,
	// so one array can gather several packages, and a package without types succeeds and adds
	// nothing.
	bool DescribePackage(const FString& PackageName, TArray<FString>& OutLines, FString& OutError)
	{
		UPackage* Package = FindPackage(*PackageName);
		if (!Package)
		{
			OutError = FString(TEXT("no package named ")) + PackageName;
			return false;
		}
		TArray<UObject*> Objects;
		GetObjectsWithOuter(Package, Objects);
		TArray<UClass*> Classes;
		TArray<UScriptStruct*> Structs;
		TArray<UFunction*> Signatures;
		for (UObject* Object : Objects)
		{
			// The default object of UClass is itself a UClass, so without this test the casts
			// below would accept such an object as a type to describe.
			if (Object->HasAnyFlags(RF_ClassDefaultObject)) continue;
			if (UClass* Class = Cast<UClass>(Object)) Classes.Add(Class);
			else if (UScriptStruct* Struct = Cast<UScriptStruct>(Object)) Structs.Add(Struct);
			else if (UFunction* Function = Cast<UFunction>(Object); Function && Function->HasAnyFunctionFlags(FUNC_Delegate)) Signatures.Add(Function);
		}
		SortByName(Classes);
		SortByName(Structs);
		SortByName(Signatures);
		for (UClass* Class : Classes) OutLines.Add(Describe(Class));
		for (UScriptStruct* Struct : Structs) OutLines.Add(Describe(Struct));
		for (UFunction* Signature : Signatures) OutLines.Add(DescribeSignature(Signature));
		return true;
	}
}
