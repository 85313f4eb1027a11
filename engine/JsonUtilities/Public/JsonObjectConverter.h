#pragma once

#include "Containers/UnrealString.h"
#include "Dom/JsonObject.h"
#include "Templates/SharedPointer.h"
#include "UObject/Class.h"

/**
 * Converts reflected records to JSON objects and back, member by member through the record's
 * properties (its base's first). Members of kind text (FString), bool, array and record are
 * supported.
 *
 * Member selection, both ways: with CheckFlags not 0, only members carrying one of those property
 * flags take part; members carrying one of SkipFlags never do. Writing also leaves out every member
 * flagged CPF_Transient or CPF_Deprecated.
 *
 * Names: a member is written under StandardizeCase(its declared name) and read from the object's
 * member of the same name with the case of ASCII letters ignored.
 *
 * Filling a member from the object's value:
 * - no such member, or null: the member is left unchanged;
 * - a text member: a string, number, true or false gives its text (FJsonValue::TryGetString); an
 *   object gives empty text; an array gives the text of its first element by the same rule (an
 *   element that is an object, an array or null gives empty text), and an empty array leaves the
 *   member unchanged;
 * - a bool member takes a JSON boolean; an array member takes a JSON array, element by element
 *   (each element filled into a new default element); a record member takes a JSON object, by
 *   these same rules.
 * A value of a kind that does not suit its member leaves that member unchanged, prints a message
 * on stderr and makes the result false; the other members are filled all the same.
 */
class FJsonObjectConverter
{
public:
	/** A member's name as written: each "ID" replaced by "Id", then the first letter lower-cased (A–Z only). */
	static FString StandardizeCase(const FString& StringIn);

	/**
	 * Adds the members of the record Struct (described by StructDefinition; only read) to
	 * OutJsonObject, in declared order. False, with a message on stderr, when a member's kind
	 * cannot be written (it is left out) or an input is null.
	 */
	static bool UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject, int64 CheckFlags = 0, int64 SkipFlags = 0);
	/** A new object holding the record's members (see above), or null when the conversion failed. */
	static TSharedPtr<FJsonObject> UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, int64 CheckFlags = 0, int64 SkipFlags = 0);
	template <typename InStructType>
	static TSharedPtr<FJsonObject> UStructToJsonObject(const InStructType& InStruct, int64 CheckFlags = 0, int64 SkipFlags = 0)
	{
		return UStructToJsonObject(InStructType::StaticStruct(), &InStruct, CheckFlags, SkipFlags);
	}

	/**
	 * Fills the record OutStruct (described by StructDefinition) from JsonObject by the rules
	 * above; the object is only read. True when every member taking part was filled or left by
	 * those rules; false when a value did not suit its member or an input is null.
	 */
	static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0);
	template <typename OutStructType>
	static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, OutStructType* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0)
	{
		return JsonObjectToUStruct(JsonObject, OutStructType::StaticStruct(), OutStruct, CheckFlags, SkipFlags);
	}

	/**
	 * Reads JsonString as one JSON object (TJsonReader's rules) and fills OutStruct from it. When
	 * the text is not one object, returns false and leaves the record as it was; otherwise
	 * returns JsonObjectToUStruct's result.
	 */
	template <typename OutStructType>
	static bool JsonObjectStringToUStruct(const FString& JsonString, OutStructType* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0)
	{
		return JsonObjectStringToUStruct(JsonString, OutStructType::StaticStruct(), OutStruct, CheckFlags, SkipFlags);
	}
	static bool JsonObjectStringToUStruct(const FString& JsonString, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0);
};
