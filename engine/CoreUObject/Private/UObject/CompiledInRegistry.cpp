/*
 * Collects the classes, records and names declared during static initialisation and later turns
 * the classes and records into live reflection objects. Registration stores declarations with
 * their checksums; GetStaticClass and GetStaticStruct make the objects on first use and cache them
 * in the info. Classes take two stages: GetStaticClass makes the bare, linked class object, then
 * BuildClass adds functions and properties, supers first. ProcessNewlyLoadedUObjects runs the
 * stages in order: packages, class objects, class contents, records, default objects. The caches
 * and built flags are set early, so that requests leading back to an object under construction
 * end.
 */
#include "UObject/Reflection.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformMisc.h"
#include "Modules/ModuleManager.h"
#include "ObjectSystemInternals.h"

namespace ObjectConstruction
{
	UObject* Construct(const FObjectInitializer& Initializer, FClassConstructor Constructor);
}

namespace
{
	/** Everything registered during static initialisation. Never destroyed. */
	struct FCompiledInRegistry
	{
		TArray<FCompiledInClassInfo*> Classes;
		TArray<FCompiledInRecordInfo*> Records;
		TArray<FCompiledInRegistration> Registrations;
		TArray<FString> ConstructionLog;
		// Entries before this index, and before RecordsProcessed in Records, were taken by an
		// earlier ProcessNewlyLoadedUObjects call.
		int32 ClassesProcessed = 0;
		int32 RecordsProcessed = 0;

		static FCompiledInRegistry& Get()
		{
			// Made on the first call, so registrants in other source files can use it whatever
			// order their static initialisers run in.
			static FCompiledInRegistry* Registry = new FCompiledInRegistry();
			return *Registry;
		}
	};

	uint32 Crc32(const FString& Text)
	{
		const std::string Bytes = ToUtf8(Text);
		uint32 Crc = 0xFFFFFFFFu;
		for (const char Byte : Bytes)
		{
			Crc ^= uint8(Byte);
			// The negated low bit is either all ones or zero, so the polynomial is mixed in only
			// when the bit shifted out was set.
			for (int32 Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
		}
		return ~Crc;
	}

	// The separator is written even for a null text, so fields keep their places and cannot run
	// together: "AB", "C" gives AB|C| while "A", "BC" gives A|BC|.
	void AppendField(FString& Out, const TCHAR* Text)
	{
		Out.Append(Text ? Text : TEXT(""));
		Out.AppendChar(TCHAR('|'));
	}
	void AppendField(FString& Out, uint64 Number)
	{
		Out.Append(std::to_string(Number).c_str());
		Out.AppendChar(TCHAR('|'));
	}

	// Offset and alignment are left out, so changing only those keeps the checksum. A property X
	// with tag T, flags 1, size 4 and no inner name gives P|X|T|1|4||.
	void DescribeProperty(FString& Out, const FPropertyDeclaration& P)
	{
		AppendField(Out, TEXT("P"));
		AppendField(Out, P.Name);
		AppendField(Out, P.TypeTag);
		AppendField(Out, uint64(P.Flags));
		AppendField(Out, uint64(P.Size));
		AppendField(Out, P.InnerName);
	}

	void DescribeFunction(FString& Out, const FFunctionDeclaration& F)
	{
		AppendField(Out, TEXT("F"));
		AppendField(Out, F.Name);
		AppendField(Out, uint64(F.Flags));
		for (const FPropertyDeclaration& P : F.Params) DescribeProperty(Out, P);
	}

	// Covers the names, flags, config name, properties and functions in declared order; reordering
	// them changes the result. The super class and the total size are not included.
	uint32 ChecksumOf(const FClassDeclaration& D, const TCHAR* NativeName)
	{
		FString Text;
		AppendField(Text, TEXT("C"));
		AppendField(Text, NativeName);
		AppendField(Text, D.Name);
		AppendField(Text, uint64(D.Flags));
		AppendField(Text, D.ConfigName);
		for (const FPropertyDeclaration& P : D.Properties) DescribeProperty(Text, P);
		for (const FFunctionDeclaration& F : D.Functions) DescribeFunction(Text, F);
		return Crc32(Text);
	}

	uint32 ChecksumOf(const FRecordDeclaration& D)
	{
		FString Text;
		AppendField(Text, TEXT("S"));
		AppendField(Text, D.Name);
		AppendField(Text, uint64(D.Flags));
		for (const FPropertyDeclaration& P : D.Members) DescribeProperty(Text, P);
		return Crc32(Text);
	}

	uint32 ChecksumOf(const FSignatureDeclaration& D)
	{
		FString Text;
		DescribeFunction(Text, D.Function);
		return Crc32(Text);
	}

	void Record(ECompiledInKind Kind, const TCHAR* Package, const TCHAR* Name, int32 Size = 0, int32 Alignment = 0, uint32 Checksum = 0)
	{
		FCompiledInRegistration Entry;
		Entry.Kind = Kind;
		Entry.Package = FString(Package ? Package : TEXT(""));
		Entry.Name = FString(Name);
		Entry.Size = Size;
		Entry.Alignment = Alignment;
		Entry.Checksum = Checksum;
		// Shows how far module registration had come when this entry was made, which places it
		// within static initialisation.
		Entry.ModulesRegisteredBefore = FModuleManager::Get().GetStaticallyLinkedModuleNames().Num();
		FCompiledInRegistry::Get().Registrations.Add(Entry);
	}

	void Construction(const TCHAR* What, const FString& Name)
	{
		FCompiledInRegistry::Get().ConstructionLog.Add(FString(What) + TEXT(" ") + Name);
	}

	/** Lays parameters out in declared order, each aligned for its type, and makes their properties. */
	void AddParameters(UFunction* Function, const TArray<FPropertyDeclaration>& Params)
	{
		int32 Cursor = 0;
		int32 MaxAlignment = 1;
		// Taken by value, because the offset is filled in here and the declaration must stay as it
		// was.
		for (FPropertyDeclaration P : Params)
		{
			// Rounds up to the next multiple of the alignment, which must be at least 1: cursor 5
			// with alignment 4 gives (5 + 3) / 4 * 4 = 8.
			P.Offset = (Cursor + P.Alignment - 1) / P.Alignment * P.Alignment;
			Cursor = P.Offset + P.Size;
			MaxAlignment = std::max(MaxAlignment, P.Alignment);
			FProperty* Property = P.Make(P);
			if (Property->HasAnyPropertyFlags(CPF_ReturnParm)) Function->ReturnValueOffset = uint16(P.Offset);
			// A return value does not count as an out parameter, even when it carries that flag
			// too.
			if (Property->HasAnyPropertyFlags(CPF_OutParm) && !Property->HasAnyPropertyFlags(CPF_ReturnParm))
				Function->FunctionFlags |= FUNC_HasOutParms;
			Function->AddProperty(Property);
		}
		// The end is padded to the strictest alignment. Sizes 4, 8 and 1, each aligned to its
		// size, land at 0, 8 and 16; the cursor ends at 17 and the size becomes 24.
		const int32 Size = (Cursor + MaxAlignment - 1) / MaxAlignment * MaxAlignment;
		// The narrow fields limit a function to 255 parameters and 65535 bytes of them.
		Function->NumParms = uint8(Params.Num());
		Function->ParmsSize = uint16(Size);
		Function->SetPropertiesSize(Size, MaxAlignment);
	}

	// NativeClass is null for a delegate signature, which has no native entry to look up. For a
	// class function, GetStaticClass must have filled the class's native table first.
	UFunction* BuildFunction(const FFunctionDeclaration& D, UObject* Outer, UClass* NativeClass)
	{
		UFunction* Function = NewObject<UFunction>(Outer, UFunction::StaticClass(), FName(D.Name), RF_Public | RF_MarkAsNative | RF_Transient);
		// Rooted so that garbage collection leaves it alone.
		Function->AddToRoot();
		Function->FunctionFlags = D.Flags;
		if (NativeClass)
		{
			Function->Func = NativeClass->FindNativeFunction(Function->GetFName());
			if (Function->HasAnyFunctionFlags(FUNC_Native) && !Function->Func)
				ObjectSystemError(FString(TEXT("Function ")) + NativeClass->GetName() + TEXT(".") + D.Name + TEXT(" is native but has no registered entry"));
		}
		AddParameters(Function, D.Params);
		return Function;
	}

	// Null when the class did not come through RegisterClass.
	FCompiledInClassInfo* FindClassInfo(const UClass* Class)
	{
		for (FCompiledInClassInfo* Info : FCompiledInRegistry::Get().Classes)
			if (Info->Class == Class) return Info;
		return nullptr;
	}

	UClass* BuildClass(FCompiledInClassInfo* Info)
	{
		UClass* Class = ReflectionPrivate::GetStaticClass(Info, Info->NativeName);
		if (Info->bBuilt) return Class;
		// Set before the super and the package are built, so a request that comes back to this
		// class returns at once.
		Info->bBuilt = true;
		const FClassDeclaration& D = Info->Declaration;
		UClass* Super = Class->GetSuperClass();
		// The super must be complete first, because its flags and config name are inherited below.
		if (Super)
			if (FCompiledInClassInfo* SuperInfo = FindClassInfo(Super)) BuildClass(SuperInfo);
		D.Package->Get();
		Construction(TEXT("class"), Class->GetName());

		for (const FFunctionDeclaration& F : D.Functions) Class->AddFunction(BuildFunction(F, Class, Class));
		for (const FPropertyDeclaration& P : D.Properties) Class->AddProperty(P.Make(P));
		Class->SetPropertiesSize(D.Size, int32(alignof(std::max_align_t)));
		Class->ClassFlags |= CLASS_Native | CLASS_Constructed;
		if (Super) Class->ClassFlags |= Super->ClassFlags & CLASS_Inherit;
		for (const FPropertyDeclaration& P : D.Properties)
			if (P.Flags & CPF_InstancedReference) Class->ClassFlags |= CLASS_HasInstancedReference;
		// The class's own config name wins, then the super's, which is already resolved, then
		// Engine.
		Class->ClassConfigName = D.ConfigName ? FName(D.ConfigName) : Super ? Super->ClassConfigName : FName(TEXT("Engine"));
		return Class;
	}
}

namespace ReflectionPrivate
{
	FPropertyParams MakeParams(const FPropertyDeclaration& D, const void* TypeKey)
	{
		FPropertyParams Params;
		Params.Name = D.Name;
		Params.Flags = D.Flags;
		Params.Offset = D.Offset;
		Params.Size = D.Size;
		Params.Alignment = D.Alignment;
		Params.TypeKey = TypeKey;
		return Params;
	}

	// Drops the signature suffix and puts F in front: OnHit__DelegateSignature gives FOnHit. A
	// name without the suffix only gains the F.
	FString DelegateCPPType(UFunction* Signature)
	{
		if (!Signature) return FString(TEXT("FMulticastScriptDelegate"));
		FString Name = Signature->GetName();
		const FString Suffix(TEXT("__DelegateSignature"));
		if (Name.EndsWith(Suffix, ESearchCase::CaseSensitive)) Name = Name.LeftChop(Suffix.Len());
		return FString(TEXT("F")) + Name;
	}

	FCompiledInClassInfo* RegisterClass(const TCHAR* NativeName, FClassDeclaration Declaration)
	{
		FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
		auto* Info = new FCompiledInClassInfo();
		Info->NativeName = NativeName;
		Info->Declaration = std::move(Declaration);
		// Works on the stored declaration, since the parameter has been moved from.
		Info->Checksum = ChecksumOf(Info->Declaration, NativeName);
		Registry.Classes.Add(Info);
		const TCHAR* PackageName = Info->Declaration.Package->GetName();
		// One class leaves two entries: the native class with size and checksum, and its class
		// object under the declared name.
		Record(ECompiledInKind::Class, PackageName, NativeName, Info->Declaration.Size, 0, Info->Checksum);
		Record(ECompiledInKind::ClassObject, PackageName, Info->Declaration.Name);
		return Info;
	}

	UClass* GetStaticClass(FCompiledInClassInfo* Info, const TCHAR* NativeName)
	{
		if (!Info) LowLevelFatalError(FString(TEXT("The class ")) + (NativeName ? NativeName : TEXT("?")) + TEXT(" was used before its registration ran"));
		if (Info->Class) return Info->Class;
		const FClassDeclaration& D = Info->Declaration;

		// The class object is cached before anything it refers to is made, so that the classes of
		// the object system itself (whose class objects are instances of themselves) resolve.
		const FObjectInitializer Initializer(nullptr, nullptr, FName(D.Name), RF_Public | RF_Standalone | RF_MarkAsNative | RF_Transient);
		// Constructed directly, with neither class nor outer, because the class objects for UClass
		// and UPackage may not exist yet; both links are set further down.
		UClass* Class = static_cast<UClass*>(ObjectConstruction::Construct(Initializer, &ReflectionPrivate::Construct<UClass>));
		Info->Class = Class;
		Class->AddToRoot();
		Class->ClassFlags = D.Flags;
		Class->ClassConstructor = D.Constructor;
		Class->NativeSize = D.Size;
		Class->DeclarationChecksum = Info->Checksum;
		// Native entries go in now, as BuildClass looks them up when it makes the functions.
		for (const FFunctionDeclaration& F : D.Functions)
			if (F.Native) Class->AddNativeFunction(F.Name, F.Native);

		// For UClass itself this finds the cache filled above and makes the object an instance of
		// itself.
		FObjectSystemInternals::SetClass(Class, UClass::StaticClass());
		if (D.Super) Class->SetSuperStruct(D.Super());
		// The declared within class wins, then the super's; a class without a super is its own.
		Class->ClassWithin = D.Within ? D.Within() : (D.Super ? Class->GetSuperClass()->ClassWithin : Class);
		// Still null when the super is itself halfway through this function further up the call
		// chain.
		if (!Class->ClassWithin) Class->ClassWithin = UObject::StaticClass();
		UPackage* Package = CreatePackage(D.Package->GetName());
		FObjectSystemInternals::SetOuter(Class, Package);
		return Class;
	}

	FCompiledInRecordInfo* RegisterRecord(FRecordDeclaration Declaration, UScriptStruct* (*Getter)())
	{
		FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
		auto* Info = new FCompiledInRecordInfo();
		Info->Declaration = std::move(Declaration);
		Info->Checksum = ChecksumOf(Info->Declaration);
		Info->Getter = Getter;
		Registry.Records.Add(Info);
		const FRecordDeclaration& D = Info->Declaration;
		Record(ECompiledInKind::Record, D.Package->GetName(), D.Name, 0, 0, Info->Checksum);
		// The operations are made at registration and wait in the info until GetStaticStruct hands
		// them to the struct.
		Info->Ops = D.MakeOps();
		Record(ECompiledInKind::RecordOps, D.Package->GetName(), D.Name, D.Size, D.Alignment);
		return Info;
	}

	UScriptStruct* GetStaticStruct(FCompiledInRecordInfo* Info)
	{
		if (!Info) LowLevelFatalError(TEXT("A record was used before its registration ran"));
		if (Info->Struct) return Info->Struct;
		const FRecordDeclaration& D = Info->Declaration;
		UPackage* Package = D.Package->Get();
		// The package's construction may have built this record already (a signature's parameter).
		if (Info->Struct) return Info->Struct;

		UScriptStruct* Struct = NewObject<UScriptStruct>(Package, UScriptStruct::StaticClass(), FName(D.Name), RF_Public | RF_MarkAsNative | RF_Transient);
		Struct->AddToRoot();
		// Cached before the members are made, so a member that leads back to this record finds it.
		Info->Struct = Struct;
		Construction(TEXT("record"), Struct->GetName());
		Struct->SetCppStructOps(Info->Ops);
		// The struct now owns the operations and deletes them, so the info must let go of its
		// pointer.
		Info->Ops = nullptr;
		Struct->StructFlags = D.Flags;
		Struct->SetPropertiesSize(D.Size, D.Alignment);
		// Members use their declared offsets, unlike function parameters, whose offsets
		// AddParameters works out.
		for (const FPropertyDeclaration& P : D.Members) Struct->AddProperty(P.Make(P));
		return Struct;
	}
}

UPackage* FCompiledInPackage::Get()
{
	if (Package) return Package;
	UPackage* Made = CreatePackage(Name);
	// Set before the singletons run below, because each signature asks for its package and would
	// otherwise start building it again.
	Package = Made;
	++BuildCount;
	Construction(TEXT("package"), FString(Name));
	Made->AddToRoot();
	Made->SetPackageFlags(PKG_CompiledIn);

	// Two checksums over the package's declarations: its classes, then its records and singletons.
	FString Classes, Others;
	FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
	// Checksums are joined in registration order, so 12 then 7 gives "12,7,", and another order
	// gives another GUID.
	for (const FCompiledInClassInfo* Info : Registry.Classes)
		if (Info->Declaration.Package == this) Classes.Append(FString::FromInt(Info->Checksum)).AppendChar(TCHAR(','));
	for (const FCompiledInRecordInfo* Info : Registry.Records)
		if (Info->Declaration.Package == this) Others.Append(FString::FromInt(Info->Checksum)).AppendChar(TCHAR(','));
	for (int32 I = 0; I < NumSingletons; ++I)
	{
		// This call also builds the singleton. Only its name enters the sum, so a change to its
		// parameters alone does not show in the GUID.
		UFunction* Singleton = Singletons[size_t(I)]();
		if (Singleton) Others.Append(Singleton->GetName()).AppendChar(TCHAR(','));
	}
	Made->SetGuid(FGuid(Crc32(Classes), Crc32(Others), 0, 0));
	return Made;
}

UFunction* FCompiledInSignature::Get()
{
	if (Function) return Function;
	const FSignatureDeclaration D = Declare();
	UPackage* Package = D.Package->Get();
	// Building the package builds its singletons, this one among them.
	if (Function) return Function;
	// The package is the outer, and no native class is passed, so no entry point is looked up.
	Function = BuildFunction(D.Function, Package, nullptr);
	Construction(TEXT("signature"), Function->GetName());
	return Function;
}

// Worked out from the declaration on each call, without needing the function to be built.
uint32 FCompiledInSignature::GetChecksum() const
{
	return ChecksumOf(Declare());
}

FCompiledInName::FCompiledInName(const TCHAR* Text) : Name(Text)
{
	Record(ECompiledInKind::Name, nullptr, Text);
}

void RegisterObjConsoleCommands();

void ProcessNewlyLoadedUObjects()
{
	RegisterObjConsoleCommands();
	FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
	// The new range is taken and marked as done before any work, so a nested call does not repeat
	// it. With 10 classes done and 13 registered, this call handles indices 10 to 12; anything
	// registered meanwhile waits for the next call.
	const int32 FirstClass = Registry.ClassesProcessed;
	const int32 FirstRecord = Registry.RecordsProcessed;
	const int32 LastClass = Registry.Classes.Num();
	const int32 LastRecord = Registry.Records.Num();
	Registry.ClassesProcessed = LastClass;
	Registry.RecordsProcessed = LastRecord;

	for (int32 I = FirstClass; I < LastClass; ++I) CreatePackage(Registry.Classes[I]->Declaration.Package->GetName());
	for (int32 I = FirstRecord; I < LastRecord; ++I) CreatePackage(Registry.Records[I]->Declaration.Package->GetName());
	// Every class object in the range exists before any contents are built, so properties and
	// functions can refer to classes later in the list.
	for (int32 I = FirstClass; I < LastClass; ++I) ReflectionPrivate::GetStaticClass(Registry.Classes[I], Registry.Classes[I]->NativeName);
	for (int32 I = FirstClass; I < LastClass; ++I) BuildClass(Registry.Classes[I]);
	for (int32 I = FirstRecord; I < LastRecord; ++I) Registry.Records[I]->Getter();
	// Default objects come last, since constructing one may need any of the classes and records
	// built above.
	for (int32 I = FirstClass; I < LastClass; ++I)
	{
		UClass* Class = Registry.Classes[I]->Class;
		// Asks without creating. A default object already made as the super of an earlier class is
		// skipped and gets no line in the log.
		if (!Class->HasAnyClassFlags(CLASS_Intrinsic) && !Class->GetDefaultObject(false))
		{
			Class->GetDefaultObject(true);
			Construction(TEXT("default object"), Class->GetName());
		}
	}
}

// Refers to the live log, which grows as more objects are built.
const TArray<FString>& GetCompiledInConstructionLog()
{
	return FCompiledInRegistry::Get().ConstructionLog;
}

const TArray<FCompiledInRegistration>& GetCompiledInRegistrations()
{
	return FCompiledInRegistry::Get().Registrations;
}

const TCHAR* LexToString(ECompiledInKind Kind)
{
	switch (Kind)
	{
	case ECompiledInKind::Name: return TEXT("name");
	case ECompiledInKind::Class: return TEXT("class");
	case ECompiledInKind::ClassObject: return TEXT("class object");
	case ECompiledInKind::Record: return TEXT("record");
	case ECompiledInKind::RecordOps: return TEXT("record operations");
	}
	// Reached only by a value outside the enumerators.
	return TEXT("?");
}

// Searches through the packages of registered classes, then of records, so a package that holds
// only signatures is not found and gives null.
FCompiledInPackage* FindCompiledInPackage(const FString& PackageName)
{
	FCompiledInRegistry& Registry = FCompiledInRegistry::Get();
	for (const FCompiledInClassInfo* Info : Registry.Classes)
		if (PackageName == Info->Declaration.Package->GetName()) return Info->Declaration.Package;
	for (const FCompiledInRecordInfo* Info : Registry.Records)
		if (PackageName == Info->Declaration.Package->GetName()) return Info->Declaration.Package;
	return nullptr;
}
