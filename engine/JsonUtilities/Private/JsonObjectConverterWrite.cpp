/*
 * Builds JSON from a reflected record: AddMembers walks the properties, and PropertyToJsonValue
 * turns each value into its JSON form, calling itself for array elements and AddMembers for nested
 * records. Between the two, a null pointer means that a value could not be written. At the top
 * level that costs only the one member and turns the result false. The message helper that reading
 * also uses is defined here.
 */
#include "JsonConverterMembers.h"
#include "JsonObjectConverter.h"

#include "HAL/PlatformMisc.h"

namespace
{
	using namespace JsonConverterPrivate;

	TSharedPtr<FJsonValue> PropertyToJsonValue(const FProperty& Property, const void* Value, int64 CheckFlags, int64 SkipFlags);

	bool AddMembers(const UStruct& Definition, const void* Struct, FJsonObject& Out, int64 CheckFlags, int64 SkipFlags)
	{
		bool bComplete = true;
		for (TFieldIterator<FProperty> It(&Definition); It; ++It)
		{
			const FProperty& Property = **It;
			// Transient and deprecated members are excluded here and not in TakesPart, so reading
			// can still fill them. Leaving a member out this way does not make the result false.
			if (!TakesPart(Property, CheckFlags, SkipFlags) || Property.HasAnyPropertyFlags(CPF_Transient | CPF_Deprecated)) continue;
			TSharedPtr<FJsonValue> Value = PropertyToJsonValue(Property, Property.ContainerPtrToValuePtr(Struct), CheckFlags, SkipFlags);
			if (!Value)
			{
				bComplete = false;
				continue;
			}
			Out.Values.Add(FJsonObjectConverter::StandardizeCase(Property.GetName()), std::move(Value));
		}
		return bComplete;
	}

	/** The value's JSON form, or null (with a message) for a kind that has none. */
	TSharedPtr<FJsonValue> PropertyToJsonValue(const FProperty& Property, const void* Value, int64 CheckFlags, int64 SkipFlags)
	{
		if (CastField<FStrProperty>(&Property))
		{
			return MakeShared<FJsonValueString>(FStrProperty::GetPropertyValue(Value));
		}
		if (CastField<FBoolProperty>(&Property))
		{
			return MakeShared<FJsonValueBoolean>(FBoolProperty::GetPropertyValue(Value));
		}
		if (const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(&Property))
		{
			// The helper wants a mutable address, hence the cast; only its count and element
			// addresses are used, and the array is not changed.
			FScriptArrayHelper Helper(ArrayProperty, const_cast<void*>(Value));
			TArray<TSharedPtr<FJsonValue>> Elements;
			Elements.Reserve(Helper.Num());
			for (int32 I = 0; I < Helper.Num(); ++I)
			{
				TSharedPtr<FJsonValue> Element = PropertyToJsonValue(*ArrayProperty->Inner, Helper.GetRawPtr(I), CheckFlags, SkipFlags);
				// One unwritable element gives up the whole array, as leaving it out would shift
				// the indexes after it. An empty array has no element to fail on, so it is written
				// as [] whatever its inner kind.
				if (!Element) return nullptr;
				Elements.Add(std::move(Element));
			}
			return MakeShared<FJsonValueArray>(std::move(Elements));
		}
		if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property))
		{
			const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
			// A nested record is all or nothing, unlike the top one. If Inner holds a bool and a
			// member of an unsupported kind, Inner is missing from the output altogether, while
			// its siblings are written.
			if (!StructProperty->Struct || !AddMembers(*StructProperty->Struct, Value, *Object, CheckFlags, SkipFlags)) return nullptr;
			return MakeShared<FJsonValueObject>(Object.ToSharedPtr());
		}
		// The message is printed only here, for the innermost property; the callers just pass the
		// null up.
		ReportMember(TEXT("cannot write"), Property);
		return nullptr;
	}
}

void JsonConverterPrivate::ReportMember(const TCHAR* What, const FProperty& Property)
{
	FString Message(TEXT("JSON converter: "));
	Message += What;
	Message += TEXT(" ");
	// A property without an owner struct is named without the prefix and its dot.
	if (const UStruct* Owner = Property.GetOwnerStruct()) Message += Owner->GetName() + TEXT(".");
	Message += Property.GetName();
	Message += TEXT(" (");
	Message += Property.GetClassName();
	Message += TEXT(")");
	FPlatformMisc::LowLevelOutputError(Message);
}

FString FJsonObjectConverter::StandardizeCase(const FString& StringIn)
{
	// "ID" first, so that a name starting with it becomes "id", not "iD".
	FString Name = StringIn.Replace(TEXT("ID"), TEXT("Id"), ESearchCase::CaseSensitive);
	// "PlayerID" is "PlayerId" by now and ends as "playerId". The replacement above works inside
	// words too, so "GRIDSize" ends as "gRIdSize". The test guards Name[0] on an empty name.
	if (!Name.IsEmpty()) Name[0] = FChar::ToLower(Name[0]);
	return Name;
}

bool FJsonObjectConverter::UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject, int64 CheckFlags, int64 SkipFlags)
{
	if (!StructDefinition || !Struct)
	{
		FPlatformMisc::LowLevelOutputError(FString(TEXT("JSON converter: no record to write")));
		return false;
	}
	return AddMembers(*StructDefinition, Struct, *OutJsonObject, CheckFlags, SkipFlags);
}

TSharedPtr<FJsonObject> FJsonObjectConverter::UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, int64 CheckFlags, int64 SkipFlags)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// Here a failure drops the partly filled object, whereas the overload called leaves the
	// members already written in its caller's object.
	if (!UStructToJsonObject(StructDefinition, Struct, Object, CheckFlags, SkipFlags)) return nullptr;
	return Object.ToSharedPtr();
}
