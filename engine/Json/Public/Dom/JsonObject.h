#pragma once

#include "Containers/UnrealString.h"
#include "Dom/JsonFieldMap.h"
#include "Dom/JsonValue.h"
#include "Templates/SharedPointer.h"

/**
 * A JSON object: named members in the order they were added. Names match with the case of ASCII
 * letters ignored (see FJsonFieldMap); setting a member that matches replaces it.
 */
class FJsonObject
{
public:
	FJsonFieldMap Values;

	/** The member's value, or a null pointer when there is no such member. */
	TSharedPtr<FJsonValue> TryGetField(const FString& FieldName) const { return Values.FindRef(FieldName); }
	bool HasField(const FString& FieldName) const { return Values.Contains(FieldName); }
	/** Sets (adds or replaces) the member; the object shares Value. */
	void SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value) { Values.Add(FieldName, Value); }
	void RemoveField(const FString& FieldName) { Values.Remove(FieldName); }

	/**
	 * The member's value as text (FJsonValue::TryGetString). False, with OutString unchanged, when
	 * the member is missing or is null, an array or an object.
	 */
	bool TryGetStringField(const FString& FieldName, FString& OutString) const;
	/** The member's value as text, or empty when TryGetStringField finds none. Never fails. */
	FString GetStringField(const FString& FieldName) const;
	void SetStringField(const FString& FieldName, const FString& StringValue);
};
