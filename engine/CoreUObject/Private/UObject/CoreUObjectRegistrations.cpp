// The object system's own classes, in the package /Script/CoreUObject.
#include "UObject/Reflection.h"

// constinit forces constant initialization, so this package is ready before any dynamic
// initializer runs, and code that refers to it during static start-up does not depend on the order
// of translation units.
constinit FCompiledInPackage CoreUObjectPackage(TEXT("/Script/CoreUObject"));

namespace
{
	FClassDeclaration DeclareObject() { return Class<UObject>(CoreUObjectPackage, TEXT("Object")); }
	// Field is the one class here declared abstract; Object alone passes no flags and leaves them
	// to the default of Class.
	FClassDeclaration DeclareField() { return Class<UField>(CoreUObjectPackage, TEXT("Field"), CLASS_Abstract | CLASS_Intrinsic); }
	FClassDeclaration DeclareStruct() { return Class<UStruct>(CoreUObjectPackage, TEXT("Struct"), CLASS_Intrinsic); }
	FClassDeclaration DeclareScriptStruct() { return Class<UScriptStruct>(CoreUObjectPackage, TEXT("ScriptStruct"), CLASS_Intrinsic); }
	FClassDeclaration DeclareFunction() { return Class<UFunction>(CoreUObjectPackage, TEXT("Function"), CLASS_Intrinsic); }
	FClassDeclaration DeclareClass() { return Class<UClass>(CoreUObjectPackage, TEXT("Class"), CLASS_Intrinsic); }
	FClassDeclaration DeclarePackage() { return Class<UPackage>(CoreUObjectPackage, TEXT("Package"), CLASS_Intrinsic); }
}

// Hands over the address of the declaring function, not a finished declaration, so
// TCompiledInClass decides when the FClassDeclaration is built. The text carries the C++ prefix
// (UObject), while the declaration gives the bare name (Object).
static const TCompiledInClass<UObject> ObjectRegistration(TEXT("UObject"), &DeclareObject);
static const TCompiledInClass<UField> FieldRegistration(TEXT("UField"), &DeclareField);
static const TCompiledInClass<UStruct> StructRegistration(TEXT("UStruct"), &DeclareStruct);
static const TCompiledInClass<UScriptStruct> ScriptStructRegistration(TEXT("UScriptStruct"), &DeclareScriptStruct);
static const TCompiledInClass<UFunction> FunctionRegistration(TEXT("UFunction"), &DeclareFunction);
static const TCompiledInClass<UClass> ClassRegistration(TEXT("UClass"), &DeclareClass);
static const TCompiledInClass<UPackage> PackageRegistration(TEXT("UPackage"), &DeclarePackage);

// The type argument ties an accessor to its registration. A further class needs its declaring
// function, its registration and its accessor to name the same type.
UClass* UObject::StaticClass() { return TCompiledInClass<UObject>::StaticClass(); }
UClass* UField::StaticClass() { return TCompiledInClass<UField>::StaticClass(); }
UClass* UStruct::StaticClass() { return TCompiledInClass<UStruct>::StaticClass(); }
UClass* UScriptStruct::StaticClass() { return TCompiledInClass<UScriptStruct>::StaticClass(); }
UClass* UFunction::StaticClass() { return TCompiledInClass<UFunction>::StaticClass(); }
UClass* UClass::StaticClass() { return TCompiledInClass<UClass>::StaticClass(); }
UClass* UPackage::StaticClass() { return TCompiledInClass<UPackage>::StaticClass(); }
