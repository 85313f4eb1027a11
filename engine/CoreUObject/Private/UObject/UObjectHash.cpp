/*
 * Indexes objects by outer and name and by outer alone, and builds the find, package and
 * enumeration functions on these two maps. An object's outer and name form its key, so they must
 * not change while it is hashed; SetOuter therefore unhashes first. Packages are looked up under a
 * null outer, where paths begin. GetObjectsOfClass goes through the global object array instead.
 */
#include "ObjectSystemInternals.h"

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <unordered_map>
#include <vector>

namespace
{
	struct FNameKey
	{
		const UObject* Outer;
		uint32 Name;
		bool operator==(const FNameKey&) const = default;
	};
	struct FNameKeyHash
	{
		// The multiplication spreads the name's bits over the whole word before they are mixed
		// with the outer's hash. Equality compares both fields, so a collision costs time but
		// never a wrong result.
		size_t operator()(const FNameKey& Key) const { return std::hash<const void*>{}(Key.Outer) ^ (size_t(Key.Name) * 0x9e3779b97f4a7c15ull); }
	};

	struct FObjectHash
	{
		std::unordered_map<FNameKey, UObject*, FNameKeyHash> ByName;
		std::unordered_map<const UObject*, std::vector<UObject*>> ByOuter;

		// Never destroyed, as the object array.
		static FObjectHash& Get()
		{
			static FObjectHash* Hash = new FObjectHash();
			return *Hash;
		}
	};
}

void FObjectSystemInternals::HashObject(UObject* Object)
{
	FObjectHash& Hash = FObjectHash::Get();
	Hash.ByName[FNameKey{Object->GetOuter(), Object->GetFName().GetComparisonIndex()}] = Object;
	Hash.ByOuter[Object->GetOuter()].push_back(Object);
}

void FObjectSystemInternals::UnhashObject(UObject* Object)
{
	FObjectHash& Hash = FObjectHash::Get();
	const auto Found = Hash.ByName.find(FNameKey{Object->GetOuter(), Object->GetFName().GetComparisonIndex()});
	// Another object may have been hashed later under the same key; the entry is then that
	// object's and has to stay.
	if (Found != Hash.ByName.end() && Found->second == Object) Hash.ByName.erase(Found);
	if (const auto Children = Hash.ByOuter.find(Object->GetOuter()); Children != Hash.ByOuter.end())
	{
		std::erase(Children->second, Object);
		if (Children->second.empty()) Hash.ByOuter.erase(Children);
	}
}

UObject* FObjectSystemInternals::FindFast(const UObject* Outer, FName Name)
{
	FObjectHash& Hash = FObjectHash::Get();
	const auto Found = Hash.ByName.find(FNameKey{Outer, Name.GetComparisonIndex()});
	return Found == Hash.ByName.end() ? nullptr : Found->second;
}

void FObjectSystemInternals::ForEachWithOuter(const UObject* Outer, void (*Visit)(UObject*, void*), void* Context)
{
	FObjectHash& Hash = FObjectHash::Get();
	const auto Children = Hash.ByOuter.find(Outer);
	if (Children == Hash.ByOuter.end()) return;
	// Visit may hash or unhash objects, which could invalidate iterators into the live list. With
	// the copy, children removed during the walk are still visited and new ones are not.
	const std::vector<UObject*> Snapshot = Children->second;
	for (UObject* Child : Snapshot) Visit(Child, Context);
}

void FObjectSystemInternals::SetOuter(UObject* Object, UObject* NewOuter)
{
	// Both maps are searched by the current outer, so with the outer changed first the old entries
	// would not be found.
	UnhashObject(Object);
	Object->OuterPrivate = NewOuter;
	HashObject(Object);
}

UObject* StaticFindObjectFast(const UClass* Class, const UObject* Outer, FName Name)
{
	UObject* Found = FObjectSystemInternals::FindFast(Outer, Name);
	return Found && (!Class || Found->IsA(Class)) ? Found : nullptr;
}

namespace
{
	struct FAnyPackageSearch
	{
		FName Name;
		const UClass* Class;
		UObject* Found = nullptr;
	};
}

UObject* StaticFindObject(const UClass* Class, UObject* Outer, const TCHAR* Name)
{
	if (!Name || !*Name) return nullptr;
	const FString Text(Name);
	if (Outer == ANY_PACKAGE)
	{
		// The walk cannot be stopped by the callback, so it does nothing once Found is set. The
		// first match in hashing order wins, and only direct children of each package are tried.
		FAnyPackageSearch Search{FName(Text), Class};
		FObjectSystemInternals::ForEachWithOuter(nullptr, [](UObject* Package, void* Context) {
			auto* S = static_cast<FAnyPackageSearch*>(Context);
			if (!S->Found) S->Found = StaticFindObjectFast(S->Class, Package, S->Name);
		}, &Search);
		return Search.Found;
	}
	if (Outer) return StaticFindObjectFast(Class, Outer, FName(Text));

	// A path: the package name up to the first '.' or ':', then one name per level.
	UObject* Current = nullptr;
	int32 Start = 0;
	bool bFirst = true;
	// Runs one step past the last character so that the end of the text closes the final segment.
	// "/Game/Map.Actor:Part" is looked up as "/Game/Map", then "Actor" inside it, then "Part"
	// inside that. An empty segment, as in "A..B" or after a trailing dot, gives null.
	for (int32 I = 0; I <= Text.Len(); ++I)
	{
		if (I < Text.Len() && Text[I] != TCHAR('.') && Text[I] != TCHAR(':')) continue;
		const FString Segment = Text.Mid(Start, I - Start);
		if (Segment.IsEmpty()) return nullptr;
		Current = FObjectSystemInternals::FindFast(bFirst ? nullptr : Current, FName(Segment));
		if (!Current) return nullptr;
		bFirst = false;
		Start = I + 1;
	}
	// Class is tested on the last object only; the levels above it may be of any class.
	return Current && (!Class || Current->IsA(Class)) ? Current : nullptr;
}

UPackage* FindPackage(const TCHAR* PackageName)
{
	return static_cast<UPackage*>(StaticFindObjectFast(UPackage::StaticClass(), nullptr, FName(PackageName)));
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
	if (UPackage* Existing = FindPackage(PackageName)) return Existing;
	return NewObject<UPackage>(nullptr, UPackage::StaticClass(), FName(PackageName), RF_Public | RF_Standalone);
}

UPackage* GetTransientPackage()
{
	static UPackage* Transient = nullptr;
	if (!Transient)
	{
		Transient = CreatePackage(TEXT("/Engine/Transient"));
		// Later calls return the stored pointer without a lookup, so the package must stay alive,
		// which rooting ensures.
		Transient->AddToRoot();
	}
	return Transient;
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& OutObjects)
{
	FObjectSystemInternals::ForEachWithOuter(Outer, [](UObject* Child, void* Context) {
		static_cast<TArray<UObject*>*>(Context)->Add(Child);
	}, &OutObjects);
}

void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& OutObjects)
{
	for (int32 I = 0; I < GUObjectArray.Num(); ++I)
	{
		const FUObjectItem* Item = GUObjectArray.IndexToObject(I);
		// Freed slots hold null and are passed over. Derived classes match as well, and default
		// objects are included because no flag is tested.
		if (Item && Item->Object && Item->Object->IsA(Class)) OutObjects.Add(Item->Object);
	}
}

FName MakeUniqueObjectName(UObject* Outer, const UClass* Class)
{
	static TMap<FName, int32> NextNumber;
	const FName Base = Class ? Class->GetFName() : FName(TEXT("Object"));
	// The counter is shared by all outers and only grows. If it stands at 3 and Actor_3 is taken
	// in this outer, Actor_4 is tried next and the counter ends at 5.
	int32& Number = NextNumber.FindOrAdd(Base);
	for (;;)
	{
		const FName Candidate(Base.ToString() + TEXT("_") + FString::FromInt(Number++));
		if (!FObjectSystemInternals::FindFast(Outer, Candidate)) return Candidate;
	}
}
