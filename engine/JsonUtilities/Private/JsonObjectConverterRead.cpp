/*
 * Fills a reflected record from JSON by walking the record's properties, so JSON members that
 * match no property are simply not looked at. Both public entries end in FillMembers, which hands
 * each member to FillValue; that calls itself for array elements and goes back to FillMembers for
 * nested records. The two flag sets are passed down unchanged, so one selection holds at every
 * depth. A failure travels up as false while the remaining siblings are still filled, so a false
 * result can come with a partly filled record.
 */
#include "JsonConverterMembers.h"
#include "JsonObjectConverter.h"

#include "HAL/PlatformMisc.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

namespace
{
	using namespace JsonConverterPrivate;

	bool FillMembers(const FJsonObject& Object, const UStruct& Definition, void* Struct, int64 CheckFlags, int64 SkipFlags);

	/**
	 * The text a value gives a text member: false when the member keeps its value (null, an
	 * empty array). An array gives its first element's own text, not that element's first element.
	 */
	bool TextOf(const FJsonValue& Value, FString& OutText)
	{
		switch (Value.Type)
		{
		case EJson::None:
		case EJson::Null:
			return false;
		case EJson::Array:
		{
			const TArray<TSharedPtr<FJsonValue>>& Elements = Value.AsArray();
			// Leaves before OutText is touched, and keeps Elements[0] below in range.
			if (Elements.IsEmpty()) return false;
			OutText.Reset();
			// The result is ignored on purpose: ["a", "b"] gives "a", while [["a"]] leaves the
			// text empty and still counts as a value.
			if (const FJsonValue* First = Elements[0].Get()) First->TryGetString(OutText);
			return true;
		}
		case EJson::Object:
			OutText.Reset();
			return true;
		default:
			return Value.TryGetString(OutText);
		}
	}

	/** Fills the value at Dest; false when the JSON value does not suit the property. */
	bool FillValue(const FProperty& Property, void* Dest, const FJsonValue& Value, int64 CheckFlags, int64 SkipFlags)
	{
		// Tested before the property's kind, so null is accepted even for a kind that nothing
		// below supports.
		if (Value.IsNull()) return true;
		if (CastField<FStrProperty>(&Property))
		{
			FString& Text = *static_cast<FString*>(Dest);
			// The text is built aside so that a value giving none cannot disturb the member.
			// Either way the result is true: a text member never fails.
			FString NewText;
			if (TextOf(Value, NewText)) Text = std::move(NewText);
			return true;
		}
		if (CastField<FBoolProperty>(&Property))
		{
			bool bValue = false;
			if (!Value.TryGetBool(bValue)) return false;
			FBoolProperty::SetPropertyValue(Dest, bValue);
			return true;
		}
		if (const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(&Property))
		{
			const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
			if (!Value.TryGetArray(Elements)) return false;
			FScriptArrayHelper Helper(ArrayProperty, Dest);
			// The old elements go only once the value is known to be an array. Every slot then
			// starts as a default, so [true, {}, true] into a bool array gives three elements, the
			// middle one default, and returns false.
			Helper.EmptyValues();
			Helper.AddValues(Elements->Num());
			bool bAllFilled = true;
			for (int32 I = 0; I < Elements->Num(); ++I)
			{
				if (const FJsonValue* Element = (*Elements)[I].Get())
					bAllFilled &= FillValue(*ArrayProperty->Inner, Helper.GetRawPtr(I), *Element, CheckFlags, SkipFlags);
			}
			return bAllFilled;
		}
		if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property))
		{
			const TSharedPtr<FJsonObject> Object = Value.AsObject();
			if (!Object || !StructProperty->Struct) return false;
			return FillMembers(*Object, *StructProperty->Struct, Dest, CheckFlags, SkipFlags);
		}
		return false;
	}

	bool FillMembers(const FJsonObject& Object, const UStruct& Definition, void* Struct, int64 CheckFlags, int64 SkipFlags)
	{
		bool bAllFilled = true;
		for (TFieldIterator<FProperty> It(&Definition); It; ++It)
		{
			const FProperty& Property = **It;
			if (!TakesPart(Property, CheckFlags, SkipFlags)) continue;
			// Looked up by the declared name although writing changes the case: PlayerID is
			// written as "playerId" and still found, because the lookup ignores ASCII case.
			const TSharedPtr<FJsonValue>* Value = Object.Values.Find(Property.GetName());
			if (!Value || !Value->IsValid()) continue;
			if (!FillValue(Property, Property.ContainerPtrToValuePtr(Struct), **Value, CheckFlags, SkipFlags))
			{
				// A failure inside a nested record is reported for the inner member first, then
				// again for each member that encloses it.
				ReportMember(TEXT("the JSON value does not suit"), Property);
				bAllFilled = false;
			}
		}
		return bAllFilled;
	}
}

bool FJsonObjectConverter::JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags, int64 SkipFlags)
{
	if (!StructDefinition || !OutStruct)
	{
		FPlatformMisc::LowLevelOutputError(FString(TEXT("JSON converter: no record to fill")));
		return false;
	}
	return FillMembers(*JsonObject, *StructDefinition, OutStruct, CheckFlags, SkipFlags);
}

bool FJsonObjectConverter::JsonObjectStringToUStruct(const FString& JsonString, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags, int64 SkipFlags)
{
	TSharedPtr<FJsonObject> Object;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(JsonString), Object)) return false;
	return JsonObjectToUStruct(Object.ToSharedRef(), StructDefinition, OutStruct, CheckFlags, SkipFlags);
}
